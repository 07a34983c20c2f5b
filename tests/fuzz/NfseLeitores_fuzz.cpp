// The note readers of the NFS-e layouts, each through its provider as the
// notes list reads a reply's note (IVORuNFSeProvider::LerXML): ABRASF 1.00
// and 2.0x (the bases' readers), the national layout, São Paulo's and
// Barueri's (an XML note, or its positional return file for a text that
// does not start with "<"), IPM's, IPM 2.04's, Agili's and Aspec's (a JSON
// note), the own layouts over SOAP (SmarAPD, AssessorPublico, Infisc,
// Governa, EL, RLZ), NFSeBrasil's and NFEletronica's, the ABRASF 2
// dialects' own readers (Centi's, EloTech's items, Giss's ISO country codes,
// Goiânia's addresses, Fisco's day-first dates), the other own layouts
// over SOAP, the DSF family's, SigISS's, Cambé's, Lençóis Paulista's,
// Siappa's, Simple's and Smart4's, and the own formats over REST, JSON and
// plain HTTP: SoftPlan's, the JSON notes of Bauhaus (and XTRTecnologia and
// eISS), SigISSWeb's, Giap's (and Intertec's), ISSMap's and Prescon's. The first byte picks the reader
// (LeitoresNfse.h), the rest is the text.
// Invariants:
// - a reader raises only its own errors (the program's, or the XML layer's
//   for a text that does not parse);
// - the same text read again into a new note gives the same note;
// - the text the reader keeps (what the program saves as the note's XML
//   and reads back later) reads into the same note as the text received.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Alvo.h"
#include "LeitoresNfse.h"
#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace {

using namespace nfse;

// One provider of each class of the list, built through the class table as
// the program builds it.
struct Leitores {
  TVORuNFSe componente;
  std::vector<std::shared_ptr<IVORuNFSeProvider>> provedores;
  Leitores() {
    RegistrarProvedoresNFSe();
    for (std::string_view classe : fuzz::kLeitoresNfse) {
      TClasseProvedorNFSe linha;
      linha.Classe = classe;
      if (classe == "TVORuNFSeProviderABRASFv1") linha.Base = TBaseProvedorNFSe::ABRASFv1;
      if (classe == "TVORuNFSeProviderABRASFv2") linha.Base = TBaseProvedorNFSe::ABRASFv2;
      const TCriadorProvedorNFSe criador = TVORuNFSeProviderManager::CriadorDe(linha);
      EXIGIR(criador != nullptr, "classe sem criador: " + std::string(classe));
      provedores.push_back(criador(&componente, std::string(classe)));
    }
  }
};

Leitores& Todos() {
  static Leitores l;
  return l;
}

// The note as text, field by field (all but the moment it was read).
class Resumo {
 public:
  explicit Resumo(const TNFSe& n) {
    T(n.Numero), T(n.CodigoVerificacao), D(n.DataEmissao), D(n.DataEmissaoRps), D(n.Competencia);
    I(n.SituacaoNfse), I(n.StatusRps), I(n.tpXML), I(n.TipoTributacaoRPS), I(n.OptanteSimplesNacional);
    I(n.NaturezaOperacao), I(n.RegimeEspecialTributacao);
    T(n.IdentificacaoRps.Numero), T(n.IdentificacaoRps.Serie), I(n.IdentificacaoRps.Tipo);
    T(n.RpsSubstituido.Numero), T(n.NfseSubstituida), T(n.NfseSubstituidora), T(n.ChaveAcesso), T(n.Link);
    T(n.OutrasInformacoes), T(n.InformacoesComplementares), T(n.NumeroLote), T(n.Assinatura);
    T(n.infNFSe.ID), T(n.infNFSe.nNFSe), D(n.NfseCancelamento.DataHora), T(n.TipoRecolhimento);
    Pessoa(n.Prestador.IdentificacaoPrestador, n.Prestador.RazaoSocial, n.Prestador.Endereco, n.Prestador.Contato);
    T(n.Prestador.NomeFantasia);
    Pessoa(n.Tomador.IdentificacaoTomador, n.Tomador.RazaoSocial, n.Tomador.Endereco, n.Tomador.Contato);
    Pessoa(n.Intermediario.Identificacao, n.Intermediario.RazaoSocial, n.Intermediario.Endereco,
           n.Intermediario.Contato);
    T(n.ConstrucaoCivil.CodigoObra), T(n.ConstrucaoCivil.Art);
    const TDadosServico& s = n.Servico;
    T(s.ItemListaServico), T(s.xItemListaServico), T(s.CodigoCnae), T(s.CodigoTributacaoMunicipio), T(s.Discriminacao);
    T(s.CodigoMunicipio), I(s.MunicipioIncidencia), I(s.CodigoPais), I(s.ExigibilidadeISS);
    for (int i = 0; i < s.ItemServico.Count(); ++i) {
      const TItemServicoCollectionItem& item = s.ItemServico[i];
      T(item.Descricao), T(item.ItemListaServico), N(item.Quantidade), N(item.ValorUnitario), N(item.ValorTotal);
      N(item.Aliquota), N(item.ValorISS);
    }
    const TValores& v = s.Valores;
    for (double x : {v.ValorServicos, v.ValorDeducoes, v.ValorPis, v.ValorCofins, v.ValorInss, v.ValorIr, v.ValorCsll,
                     v.ValorIss, v.OutrasRetencoes, v.BaseCalculo, v.Aliquota, v.ValorLiquidoNfse, v.ValorIssRetido,
                     v.DescontoCondicionado, v.DescontoIncondicionado, v.RetencoesFederais, v.ValorTotalNotaFiscal})
      N(x);
    I(v.IssRetido);
    for (double x : {n.ValoresNfse.BaseCalculo, n.ValoresNfse.Aliquota, n.ValoresNfse.ValorIss,
                     n.ValoresNfse.ValorLiquidoNfse})
      N(x);
  }
  const std::string& Texto() const { return texto_; }

 private:
  void T(const std::string& s) { texto_ += s + '\x1F'; }
  void N(double x) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", x);
    T(b);
  }
  void D(platform::TDateTime d) { N(static_cast<double>(d)); }
  template <class E>
  void I(E e) {
    T(std::to_string(static_cast<long long>(e)));
  }
  void Pessoa(const TIdentificacao& id, const std::string& nome, const TEndereco& e, const TContato& c) {
    T(id.CpfCnpj), T(id.InscricaoMunicipal), T(nome), T(e.Endereco), T(e.Numero), T(e.Complemento), T(e.Bairro);
    T(e.CodigoMunicipio), T(e.xMunicipio), T(e.UF), T(e.CEP), I(e.CodigoPais), T(c.Email), T(c.Telefone);
  }
  std::string texto_;
};

struct Leitura {
  bool lida = false;  // false: raised
  std::string resumo;
  std::string tratado;
};

Leitura Ler(IVORuNFSeProvider& provedor, const std::string& texto) {
  Leitura r;
  TNFSe nota;
  TtpXML tipo = TtpXML::txmlRPS;
  try {
    provedor.LerXML(texto, nota, tipo, r.tratado);
    r.lida = true;
  } catch (const EVORuException&) {
  } catch (const dfe::EVORuXmlException&) {
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("erro que não é do leitor: ") + e.what());
  }
  r.resumo = Resumo(nota).Texto();
  return r;
}

}  // namespace

ALVO_FUZZ(NfseLeitores) {
  if (dados.empty()) return;
  Leitores& l = Todos();
  IVORuNFSeProvider& provedor = *l.provedores[static_cast<unsigned char>(dados[0]) % l.provedores.size()];
  const std::string texto(dados.substr(1));

  const Leitura primeira = Ler(provedor, texto);
  const Leitura segunda = Ler(provedor, texto);
  EXIGIR(primeira.lida == segunda.lida && primeira.resumo == segunda.resumo && primeira.tratado == segunda.tratado,
         "o mesmo texto lido de novo deu outra nota");
  if (!primeira.lida) return;
  const Leitura guardada = Ler(provedor, primeira.tratado);
  EXIGIR(guardada.lida, "o texto guardado da nota não se lê de novo");
  EXIGIR(guardada.resumo == primeira.resumo, "o texto guardado da nota lê outra nota");
}
