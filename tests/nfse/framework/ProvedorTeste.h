/*
 * Test double for the NFS-e provider framework: a provider, a reader and a writer built on it.
 * TProvedorTeste hands the framework a static configuration table and the web table from
 * DialetoWebTeste, creates TLeitorTeste to read notes and TGeradorTeste to write RPS, and
 * overrides the prepare and reply steps of its operations. A prepare step either fills
 * R.ArquivoEnvio or adds an error row and returns, and a reply step reads R.ArquivoRetorno into
 * the record. EscritorSemRps is declared before the writer and defined after the provider, because
 * it needs the complete provider type.
 */
#pragma once
// A provider of our own for the framework's tests, written the way a dialect
// is: a table of its web side (SOAP 1.1, ABRASF 2 message shapes: header and
// data as escaped text inside the operation element, the answer in
// "outputXML") plus the steps its messages need. It sits on the own-layout
// base, so that base's consult dispatch and batch building run too. Knobs
// let a test make a step fail.
#include <memory>
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"

namespace testnfse {

inline constexpr const char* kNsAbrasf = "http://www.abrasf.org.br/nfse.xsd";
inline constexpr const char* kAcaoTomados = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado";
inline constexpr const char* kAcaoFaixa = "http://nfse.abrasf.org.br/ConsultarNfseFaixa";
inline constexpr const char* kAcaoSituacao = "http://nfse.abrasf.org.br/ConsultarSituacaoLoteRps";
inline constexpr const char* kAcaoCancelar = "http://nfse.abrasf.org.br/CancelarNfse";
inline constexpr const char* kAcaoRecepcionar = "http://nfse.abrasf.org.br/RecepcionarLoteRps";

// The SOAP action is the base URI plus the operation, so "ConsultarNfseFaixa" gives kAcaoFaixa.
// The body holds {cabecalho} and {dados} slots that take the header and message as escaped text;
// the answer is read from outputXML, and the nfse prefix is declared.
inline nfse::TServicoNFSe ServicoAbrasf(const std::string& operacao) {
  nfse::TServicoNFSe s;
  s.Acao = "http://nfse.abrasf.org.br/" + operacao;
  s.Corpo = "<nfse:" + operacao + "Request><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></nfse:" +
            operacao + "Request>";
  s.Embutir = nfse::TEmbutirMensagem::emTexto;
  s.CaminhoResposta = {"outputXML"};
  s.Namespaces = {"xmlns:nfse=\"http://nfse.abrasf.org.br\""};
  return s;
}

// A function-local static built once: six methods have an entry, and any other method finds none
// in this table.
inline const nfse::TDialetoWebNFSe& DialetoWebTeste() {
  static const nfse::TDialetoWebNFSe d{
      .Transporte = nfse::TTransporteNFSe::Soap11,
      .MimeType = "text/xml; charset=utf-8",
      .MetodoHttp = "POST",
      .UseOuterXml = false,
      .Servicos = {{nfse::TMetodo::tmConsultarNFSeServicoTomado, ServicoAbrasf("ConsultarNfseServicoTomado")},
                   {nfse::TMetodo::tmConsultarNFSePorFaixa, ServicoAbrasf("ConsultarNfseFaixa")},
                   {nfse::TMetodo::tmConsultarNFSe, ServicoAbrasf("ConsultarNfse")},
                   {nfse::TMetodo::tmConsultarSituacao, ServicoAbrasf("ConsultarSituacaoLoteRps")},
                   {nfse::TMetodo::tmCancelarNFSe, ServicoAbrasf("CancelarNfse")},
                   {nfse::TMetodo::tmRecepcionar, ServicoAbrasf("RecepcionarLoteRps")}},
      .Limpezas = {},
  };
  return d;
}

// Reads an ABRASF-shaped CompNfse (or an Rps) into the note.
class TLeitorTeste : public nfse::TNFSeRClass {
 public:
  // The first element of that local name at or below the node (depth first).
  static dfe::TVORuXmlNode* Achar(dfe::TVORuXmlNode* no, const char* nome) {
    if (!no) return nullptr;
    if (no->NodeType() == dfe::TVORuXmlNodeType::ntElement && no->LocalName() == nome) return no;
    for (auto* filho : no->Childrens())
      if (auto* achado = Achar(filho, nome)) return achado;
    return nullptr;
  }
  // A missing element reads as an empty string, so absent fields end up empty.
  static std::string Texto(dfe::TVORuXmlNode* no) { return no ? no->Content() : std::string(); }

  using nfse::TNFSeRClass::TNFSeRClass;
  using nfse::TNFSeRClass::NormatizarXml;
  using nfse::TNFSeRClass::VerificarInfNFSe;

  bool LerXml() override {
    // Reading needs a loaded file: with none it throws instead of parsing nothing.
    if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
    // Normalized first, so the parsed document and the InfNfse check below both see the same text.
    SetArquivo(NormatizarXml(Arquivo()));
    FDocument = std::make_unique<dfe::TVORuXmlDocument>();
    FDocument->LoadFromXml(Arquivo());
    // A document holding InfNfse is a note; anything else is taken as an RPS.
    tpXML = VerificarInfNFSe(Arquivo()) ? nfse::TtpXML::txmlNFSe : nfse::TtpXML::txmlRPS;
    nfse::TNFSe& n = NFSe();
    // Cleared, so fields absent from this document keep no values from an earlier read.
    n.Clear();
    dfe::TVORuXmlNode* raiz = FDocument->Root();
    auto tag = [raiz](const char* nome) { return Texto(Achar(raiz, nome)); };
    // Searches only under the first element named pai; if pai is missing the inner search gets
    // null and yields "". This keeps InfNfse/Numero (the note's) apart from
    // IdentificacaoRps/Numero (the RPS's).
    auto dentro = [raiz](const char* pai, const char* nome) { return Texto(Achar(Achar(raiz, pai), nome)); };
    n.Numero = dentro("InfNfse", "Numero");
    n.CodigoVerificacao = tag("CodigoVerificacao");
    n.IdentificacaoRps.Numero = dentro("IdentificacaoRps", "Numero");
    n.IdentificacaoRps.Serie = dentro("IdentificacaoRps", "Serie");
    n.Prestador.IdentificacaoPrestador.CpfCnpj = dentro("PrestadorServico", "Cnpj");
    n.Prestador.RazaoSocial = dentro("PrestadorServico", "RazaoSocial");
    n.Tomador.RazaoSocial = dentro("TomadorServico", "RazaoSocial");
    n.OutrasInformacoes = tag("OutrasInformacoes");
    n.Servico.ItemListaServico = tag("ItemListaServico");
    n.Servico.Discriminacao = tag("Discriminacao");
    // The table parameters load before the item description is looked up from ItemListaServico;
    // the discrimination items and link are then read.
    LerParamsTabIni(true);
    n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
    LerItensDiscriminacao(n.Servico.Discriminacao);
    LerCampoLink();
    return true;
  }
};

// Whether the provider of a writer asks it to write nothing (below).
inline bool EscritorSemRps(const nfse::IVORuNFSeProvider* AProvedor);

// Writes a minimal RPS of the note (nothing when the provider's knob says so).
class TGeradorTeste : public nfse::TNFSeWClass {
 public:
  using nfse::TNFSeWClass::TNFSeWClass;
  bool GerarXml() override {
    // With the provider's rpsVazio set, the content is empty and the write still reports success.
    if (EscritorSemRps(FpAOwner.get())) {
      Conteudo.clear();
      return true;
    }
    // CRLF breaks are written inside on purpose; the batch build removes them. The InfRps Id is
    // "rps" plus the RPS number.
    Conteudo = "<Rps xmlns=\"" + std::string(kNsAbrasf) + "\">\r\n<InfRps Id=\"rps" + NFSe().IdentificacaoRps.Numero +
               "\"><IdentificacaoRps><Numero>" + NFSe().IdentificacaoRps.Numero + "</Numero><Serie>" +
               NFSe().IdentificacaoRps.Serie + "</Serie></IdentificacaoRps>\r\n</InfRps></Rps>";
    return true;
  }
};

class TProvedorTeste : public nfse::TVORuNFSeProviderProprio {
 public:
  using nfse::TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;
  using nfse::TVORuNFSeProvider::AjustarTagRps;
  using nfse::TVORuNFSeProvider::GerarIdAssinatura;
  using nfse::TVORuNFSeProvider::GerarIdCancelamento;
  using nfse::TVORuNFSeProvider::GerarIdLote;
  using nfse::TVORuNFSeProvider::ValidarSchema;
  using nfse::TVORuNFSeProviderProprio::AjustarQuebraDeLinha;

  // Knobs of the tests.
  bool errosNoPreparar = false;
  // Makes every list reply step throw before reading anything; errosNoPreparar makes the tomados
  // preparation add X115 and send nothing.
  bool lancarNaLeitura = false;
  bool rpsVazio = false;  // the writer writes nothing

 protected:
  // The dialect as data: its configuration values and its web side.
  const nfse::TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override {
    // Both versions are 2.02 and the batch's version attribute is "versao". Only asynchronous
    // batches and the consult of services taken are marked as offered, and the consult of services
    // provided is listed as not offered, so validating it gives X001.
    static const nfse::TConfiguracaoDialetoNFSe c{
        .NameSpace = kNsAbrasf,
        .VersaoDados = "2.02",
        .VersaoAtrib = "2.02",
        .AtribVerLote = "versao",
        .CabecalhoPadrao = true,
        .ModoEnvio = nfse::TmodoEnvio::meLoteAssincrono,
        .Servicos = nfse::TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true, .ConsultarServicoTomado = true},
        .NaoOferecidos = {nfse::TMetodo::tmConsultarNFSeServicoPrestado},
    };
    return &c;
  }
  // Every provider of this class shares the one static web table.
  const nfse::TDialetoWebNFSe* DialetoWeb() const override { return &DialetoWebTeste(); }

  // What the table cannot say: the cancellation's root element.
  void Configuracao() override {
    // The base sets its values first; the root element set after it replaces the base's value.
    nfse::TVORuNFSeProviderProprio::Configuracao();
    ConfigMsgDados().CancelarNFSe.DocElemento = "CancelarNfseEnvio";
  }

  std::unique_ptr<nfse::TNFSeRClass> CriarLeitorXml(nfse::TNFSe& n) override {
    // shared_from_this requires this provider to be held by a std::shared_ptr already; the reader
    // and writer keep a shared reference to it.
    return nfse::CriarLeitorNFSe<TLeitorTeste>(shared_from_this(), n);
  }
  std::unique_ptr<nfse::TNFSeWClass> CriarGeradorXml(nfse::TNFSe& n) override {
    return std::make_unique<TGeradorTeste>(shared_from_this(), n);
  }

  // The CNPJ element is chosen by GerarTagCpfCnpj from the digit count; an empty municipal
  // registration adds no element.
  std::string Consulente() {
    return "<Consulente><CpfCnpj>" + GerarTagCpfCnpj(Owner().Configuracoes().Geral().Emitente.CNPJ, "") +
           "</CpfCnpj>" + GerarTagInscMunicipal(Owner().Configuracoes().Geral().Emitente.InscMun, "") + "</Consulente>";
  }

  void PrepararConsultaNFSeServicoTomado(nfse::TNFSeConsultaNFSeResponse& R) override {
    // X115 and no message: the framework then stops before validating or sending.
    if (errosNoPreparar) {
      R.Erros.NovoCodigo("X115");
      return;
    }
    const auto& c = R.InfConsultaNFSe;
    // Dates go in as yyyy-mm-dd and the page as a decimal integer.
    R.ArquivoEnvio = "<ConsultarNfseServicoTomadoEnvio xmlns=\"" + std::string(kNsAbrasf) + "\">" + Consulente() +
                     "<PeriodoEmissao><DataInicial>" + platform::FormatDateTime("yyyy-mm-dd", c.DataInicial) +
                     "</DataInicial><DataFinal>" + platform::FormatDateTime("yyyy-mm-dd", c.DataFinal) +
                     "</DataFinal></PeriodoEmissao><Pagina>" + std::to_string(c.Pagina) +
                     "</Pagina></ConsultarNfseServicoTomadoEnvio>";
  }
  void PrepararConsultaNFSePorFaixa(nfse::TNFSeConsultaNFSeResponse& R) override {
    const auto& c = R.InfConsultaNFSe;
    // The range numbers go in as given, with no padding; the padded form appears only in
    // saved-file names.
    R.ArquivoEnvio = "<ConsultarNfseFaixaEnvio xmlns=\"" + std::string(kNsAbrasf) + "\"><Faixa><NumeroNfseInicial>" +
                     c.NumeroIniNFSe + "</NumeroNfseInicial><NumeroNfseFinal>" + c.NumeroFinNFSe +
                     "</NumeroNfseFinal></Faixa><Pagina>" + std::to_string(c.Pagina) + "</Pagina></ConsultarNfseFaixaEnvio>";
  }
  void PrepararConsultaNFSePorNumero(nfse::TNFSeConsultaNFSeResponse& R) override {
    R.ArquivoEnvio = "<ConsultarNfseEnvio xmlns=\"" + std::string(kNsAbrasf) + "\"><NumeroNfse>" +
                     R.InfConsultaNFSe.NumeroIniNFSe + "</NumeroNfse></ConsultarNfseEnvio>";
  }
  // All three consults read their reply through the same LerLista.
  void TratarRetornoConsultaNFSeServicoTomado(nfse::TNFSeConsultaNFSeResponse& R) override { LerLista(R); }
  void TratarRetornoConsultaNFSePorFaixa(nfse::TNFSeConsultaNFSeResponse& R) override { LerLista(R); }
  void TratarRetornoConsultaNFSePorNumero(nfse::TNFSeConsultaNFSeResponse& R) override { LerLista(R); }

  void PrepararConsultaSituacao(nfse::TNFSeConsultaSituacaoResponse& R) override {
    // Without a protocol there is nothing to ask about: X101 and no message.
    if (R.Protocolo.empty()) {
      R.Erros.NovoCodigo("X101");
      return;
    }
    R.ArquivoEnvio = "<ConsultarSituacaoLoteRpsEnvio xmlns=\"" + std::string(kNsAbrasf) + "\">" + Consulente() +
                     "<Protocolo>" + R.Protocolo + "</Protocolo></ConsultarSituacaoLoteRpsEnvio>";
  }
  void TratarRetornoConsultaSituacao(nfse::TNFSeConsultaSituacaoResponse& R) override {
    // Takes the Situacao element's text from the reply already read out of outputXML; "4" in the
    // situation test.
    R.Situacao = nfse::ExtrairTagXml(R.ArquivoRetorno, "Situacao", false, true);
  }

  void PrepararCancelaNFSe(nfse::TNFSeCancelaNFSeResponse& R) override {
    const auto& c = R.InfCancelamento;
    // An empty note number stops the cancellation with X108 and a correction telling the user what
    // to fill in.
    if (c.NumeroNFSe.empty()) {
      auto& e = R.Erros.NovoCodigo("X108");
      e.Correcao = "Informe o número da nota.";
      return;
    }
    const auto& emitente = Owner().Configuracoes().Geral().Emitente;
    // The request Id joins CNPJ, municipal registration and note number after "Canc_", as
    // GerarIdCancelamento("1","2","3") gives Canc_123.
    R.ArquivoEnvio = "<CancelarNfseEnvio xmlns=\"" + std::string(kNsAbrasf) + "\"><Pedido><InfPedidoCancelamento" +
                     GerarIdCancelamento(emitente.CNPJ, emitente.InscMun, c.NumeroNFSe) +
                     "><IdentificacaoNfse><Numero>" + c.NumeroNFSe + "</Numero></IdentificacaoNfse><CodigoCancelamento>" +
                     c.CodCancelamento + "</CodigoCancelamento></InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
  }

  void GerarMsgDadosEmitir(nfse::TNFSeEmiteResponse& R, nfse::TNFSeParamsResponse& P) override {
    // The batch is assembled from the framework's parameters: optional prefix, root tag and
    // namespace, then LoteRps with its Id and version attributes. P.Xml already holds the joined
    // RPS list, e.g. the EnviarLoteRpsEnvio with Lote_15 in the batch test.
    R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + "><" + P.Prefixo + "LoteRps" + P.NameSpace2 +
                     P.IdAttr + P.Versao + "><NumeroLote>" + R.NumeroLote + "</NumeroLote><ListaRps>" + P.Xml +
                     "</ListaRps></" + P.Prefixo + "LoteRps></" + P.Prefixo + P.TagEnvio + ">";
  }
  void TratarRetornoEmitir(nfse::TNFSeEmiteResponse& R) override {
    // The protocol is the Protocolo element's text, e.g. "P9".
    R.Protocolo = nfse::ExtrairTagXml(R.ArquivoRetorno, "Protocolo", false, true);
  }

 private:
  // The messages and the notes of a list reply.
  void LerLista(nfse::TNFSeConsultaNFSeResponse& R) {
    // Throws before touching the reply, so the operation's own exception handling is what the test
    // exercises.
    if (lancarNaLeitura) throw dfe::EVORuDFeException("lista de itens malformada");
    // An empty reply is an X201 row rather than a parse of nothing.
    if (R.ArquivoRetorno.empty()) {
      R.Erros.NovoCodigo("X201");
      return;
    }
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    dfe::TVORuXmlNode* raiz = doc.Root();
    // Each MensagemRetorno becomes an error row; a missing Codigo, Mensagem or Correcao child
    // leaves that field empty.
    if (auto* lista = raiz->Childrens().FindAnyNs("ListaMensagemRetorno"))
      for (auto* m : lista->Childrens().FindAllAnyNs("MensagemRetorno")) {
        auto& e = R.Erros.New();
        auto texto = [m](const char* nome) {
          auto* no = m->Childrens().FindAnyNs(nome);
          return no ? no->Content() : std::string();
        };
        e.Codigo = texto("Codigo");
        e.Descricao = texto("Mensagem");
        e.Correcao = texto("Correcao");
      }
    if (auto* lista = raiz->Childrens().FindAnyNs("ListaNfse")) {
      // The page the list announces next, as ABRASF 2 writes it.
      if (auto* proxima = lista->Childrens().FindAnyNs("ProximaPagina"))
        R.ProximaPagina = platform::StrToIntDef(proxima->Content(), 0);
      // A 1-based position, passed with the note's number so a note that fails to read can be
      // named in its error row.
      int posicao = 0;
      // Each note read on its own, as the dialects read a list: one that
      // fails is an error row naming it, and the others are still read.
      for (auto* comp : lista->Childrens().FindAllAnyNs("CompNfse"))
        LerNotaDoRetorno(R, {TLeitorTeste::Texto(TLeitorTeste::Achar(comp, "Numero")), {}, ++posicao}, [&] {
          // A null target adds a new note; if loading gives none, nothing is saved or summarized
          // for that item.
          nfse::TNotaFiscal* nota = CarregarXmlNfse(nullptr, comp->OuterXml());
          if (!nota) return;
          SalvarXmlNfse(*nota);
          auto& resumo = R.Resumos.New();
          resumo.NumeroNota = nota->NFSe().Numero;
          resumo.CodigoVerificacao = nota->NFSe().CodigoVerificacao;
          resumo.NomeArq = nota->NomeArq;
        });
    }
  }
};

inline bool EscritorSemRps(const nfse::IVORuNFSeProvider* AProvedor) {
  // The cast gives null for any other provider type, so only this test provider can ask for an
  // empty RPS.
  const auto* p = dynamic_cast<const TProvedorTeste*>(AProvedor);
  return p && p->rpsVazio;
}

}  // namespace testnfse
