// The NFS-e component: the one writer of its files and the mask of its
// secrets over everything it saves or gives out.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Text.h"

namespace nfse {

namespace {

namespace fs = std::filesystem;
using util::Caminho;

// The bytes as a new file; an empty content leaves an existing file as it
// is. The folder must exist.
void GravarBytesNFSe(const std::string& nome, const std::string& bytes) {
  std::error_code ec;
  if (bytes.empty() && fs::exists(Caminho(nome), ec)) return;
  const fs::path pasta = Caminho(nome).parent_path();
  if ((!pasta.empty() && !fs::is_directory(pasta, ec)) || !platform::GravarArquivoPrivado(Caminho(nome), bytes))
    throw dfe::EVORuDFeException("Não foi possível gravar o arquivo \"" + nome + "\"");
}

// Raises again the exception being handled, with its text masked; the same
// object when there was nothing to mask.
template <class E>
[[noreturn]] void RelancarMascarada(TVORuNFSe& ADono, const E& AErro) {
  std::string texto = ADono.SemSegredos(AErro.what());
  if (texto == AErro.what()) throw;
  throw E(texto);
}

}  // namespace

void TVORuNFSe::GravarArquivo(const std::string& ANome, const std::string& AConteudo, TGravacaoNFSe AForma,
                              const std::string& APasta) {
  switch (AForma) {
    case TGravacaoNFSe::Xml:
      // The XML writer passes the content through SemSegredos itself.
      Gravar(ANome, AConteudo, APasta, true);
      return;
    case TGravacaoNFSe::Direta: GravarBytesNFSe(ANome, SemSegredos(AConteudo)); return;
    case TGravacaoNFSe::Binaria: GravarBytesNFSe(ANome, AConteudo); return;
    case TGravacaoNFSe::Texto: break;
  }
  const fs::path nome = Caminho(ANome);
  const std::string arquivo = util::TextoDoCaminho(nome.filename());
  if (arquivo.empty()) {
    GerarException("Nome de arquivo não informado");
    return;
  }
  try {
    std::string pasta = util::TextoDoCaminho(nome.parent_path());
    if (pasta.empty()) pasta = APasta;
    if (pasta.empty()) pasta = Configuracoes().Arquivos().PathSalvar();
    const std::string conteudo = SemSegredos(platform::ReplaceAll(AConteudo, "<-><->", ""));
    const fs::path dir = Caminho(pasta);
    if (!pasta.empty() && !platform::CriarPastasPrivadas(dir))
      throw std::runtime_error("Não foi possível criar a pasta \"" + pasta + "\"");
    if (!platform::GravarArquivoPrivado(dir / Caminho(arquivo), conteudo))
      throw std::runtime_error("Não foi possível gravar o arquivo \"" + util::TextoDoCaminho(dir / Caminho(arquivo)) +
                               "\"");
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
  }
}

void TVORuNFSe::AdiarArquivo(std::string ANome, std::string AConteudo, TGravacaoNFSe AForma, std::string APasta) {
  FArquivosAdiados.push_back({std::move(ANome), std::move(AConteudo), AForma, std::move(APasta)});
}

void TVORuNFSe::GravarArquivosAdiados() {
  std::vector<TArquivoAdiado> adiados;
  adiados.swap(FArquivosAdiados);
  for (const TArquivoAdiado& a : adiados) GravarArquivo(a.Nome, a.Conteudo, a.Forma, a.Pasta);
}

void TVORuNFSe::GuardarSegredo(const std::string& AValor) {
  if (AValor.empty()) return;
  if (std::find(FSegredosGuardados.begin(), FSegredosGuardados.end(), AValor) == FSegredosGuardados.end())
    FSegredosGuardados.push_back(AValor);
}

std::string TVORuNFSe::SemSegredos(std::string Texto) {
  const TEmitenteConfNFSe& e = Configuracoes().Geral().Emitente;
  std::vector<std::string> valores;
  for (const std::string* v : {&e.WSSenha, &e.WSFraseSecr, &e.WSChaveAcesso, &e.WSChaveAutoriz}) {
    // A setting that repeats the company's own data is no secret the files
    // could hide without losing the documents' content.
    const std::string valor = platform::Trim(*v);
    if (valor != platform::Trim(e.CNPJ) && valor != platform::Trim(e.InscMun) && valor != platform::Trim(e.WSUser))
      valores.push_back(*v);
  }
  if (FWebService) {
    GuardarSegredo(FWebService->GerarToken.Token);
    GuardarSegredo(FWebService->EnviarEvento.Token);
  }
  valores.insert(valores.end(), FSegredosGuardados.begin(), FSegredosGuardados.end());
  FSegredos.Definir(std::move(valores));
  return FSegredos.Ocultar(Texto);
}

void TVORuNFSe::OcultarSegredosDasRespostas() {
  if (!FWebService) return;
  TWebServices& w = *FWebService;
  TNFSeWebserviceResponse* respostas[] = {
      &w.Gerar,        &w.Emite,        &w.ConsultaSituacao, &w.ConsultaLoteRps, &w.ConsultaNFSeporRps,
      &w.ConsultaNFSe, &w.ConsultaLinkNFSe, &w.CancelaNFSe, &w.SubstituiNFSe,  &w.GerarToken,
      &w.EnviarEvento, &w.ConsultarEvento, &w.ConsultarDFe, &w.ConsultarParam,  &w.ConsultarSeqRps};
  for (TNFSeWebserviceResponse* r : respostas)
    for (TNFSeEventoCollection* lista : {&r->Erros, &r->Alertas})
      for (int i = 0; i < lista->Count(); ++i) {
        TNFSeEventoCollectionItem& item = lista->Items(i);
        for (std::string* texto : {&item.Codigo, &item.Descricao, &item.Correcao})
          if (!texto->empty()) *texto = SemSegredos(std::move(*texto));
      }
}

void TVORuNFSe::ExecutarNoProvedor(const std::function<void()>& AOperacao) {
  std::exception_ptr erro;
  try {
    AOperacao();
  } catch (...) {
    erro = std::current_exception();
  }
  try {
    GravarArquivosAdiados();
  } catch (...) {
    if (!erro) erro = std::current_exception();
  }
  OcultarSegredosDasRespostas();
  if (!erro) return;
  try {
    std::rethrow_exception(erro);
  } catch (const dfe::EVORuDFeExceptionTimeOut& e) {
    RelancarMascarada(*this, e);
  } catch (const dfe::EVORuDFeExceptionNoPrivateKey& e) {
    RelancarMascarada(*this, e);
  } catch (const EVORuNFSeException& e) {
    RelancarMascarada(*this, e);
  } catch (const dfe::EVORuDFeException& e) {
    RelancarMascarada(*this, e);
  } catch (const EVORuException& e) {
    RelancarMascarada(*this, e);
  } catch (const dfe::EVORuXmlException& e) {
    RelancarMascarada(*this, e);
  } catch (const std::runtime_error& e) {
    RelancarMascarada(*this, e);
  }
}

}  // namespace nfse
