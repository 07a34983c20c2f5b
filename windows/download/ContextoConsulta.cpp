#include "windows/download/ContextoConsulta.h"

#include <utility>

#include "dfe/core/pcnConversao.h"
#include "windows/download/PastasXML.h"

namespace download {

TContextoConsulta::TContextoConsulta(admin::TDadosBasico dados, TLogConsulta& log,
                                     const std::atomic<bool>& interrompe, IVisaoConsultaDFe& visao,
                                     TComponentesDFe& componentes, TOrcamentoDownload& orcamento, TRelogio agora)
    : Dados(std::move(dados)),
      Log(log),
      Visao(visao),
      Componentes(componentes),
      Orcamento(orcamento),
      Repositorio(Dados.EmpresaAtivaID, Dados.UsuarioLogadoID),
      interrompe_(interrompe),
      agora_(agora ? std::move(agora) : TRelogio(platform::Now)) {}

std::string TContextoConsulta::CNPJ() const { return DigitosCNPJ(Dados.EmpresaAtivaCNPJ); }

int TContextoConsulta::CodigoUF() const { return dfe::UFToCodigoUF(Dados.EmpresaAtivaUF); }

std::filesystem::path TContextoConsulta::PastaEmpresa() const { return download::PastaEmpresa(Dados.EmpresaAtivaCNPJ); }

std::string TContextoConsulta::LinhaInterrupcao() const {
  return "Processo interrompido pelo usuário: " + Dados.UsuarioLogadoNome;
}

std::string CNPJDaChave(const std::string& chave) { return chave.size() >= 20 ? chave.substr(6, 14) : std::string(); }

}  // namespace download
