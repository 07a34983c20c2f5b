/*
 * Reads one ABRASF 2.0x XML note into the shared NFSe() model. LerXml normalizes the text, decides
 * between an issued NFS-e and an RPS with VerificarInfNFSe, then walks the tree through LerXmlNfse
 * or LerXmlRps. For an issued note, InfNfse is read first and LerValoresNfse fills the values
 * before the nested declaration is read. Several declaration readers then fill a field only while
 * it is still zero or empty, so the figures of the NFS-e itself take precedence. An absent group
 * leaves its fields as they are, and Derivados recomputes retained ISS, federal retentions and
 * totals after each service block.
 */
#include "nfse/bases/LeitorABRASFv2.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Text.h"
#include "platform/Inteiros.h"

namespace nfse {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using mensagem::Filho;

namespace {
// Turns each "&amp;" into "&", so a name stored as "Silva &amp; Filhos" reads as "Silva & Filhos".
std::string SemEscape(const std::string& t) { return platform::ReplaceAll(t, "&amp;", "&"); }
}  // namespace

// Reads the child with the text field kind, so a missing child comes back as an empty string.
std::string TNFSeR_ABRASFv2::Str(TVORuXmlNode* ANode, std::string_view ANome) {
  return ObterConteudo(Filho(ANode, ANome), TVORuTipoCampo::tcStr).AsString();
}
// The field kind sets the decimals read: tcDe2 by default, tcDe4 where the aliquots need more
// precision.
double TNFSeR_ABRASFv2::Dec(TVORuXmlNode* ANode, std::string_view ANome, TVORuTipoCampo ATipo) {
  return ObterConteudo(Filho(ANode, ANome), ATipo).AsFloat();
}

// Virtual hooks for dialects whose date elements differ in name or format. The NFS-e and RPS
// readers take date and time (tcDatHor), and the competence takes a date only (tcDat).
platform::TDateTime TNFSeR_ABRASFv2::LerDataHoraCancelamento(TVORuXmlNode* N) {
  return ObterConteudo(Filho(N, "DataHora"), TVORuTipoCampo::tcDatHor).AsDateTime();
}
platform::TDateTime TNFSeR_ABRASFv2::LerDataHora(TVORuXmlNode* N) {
  return ObterConteudo(Filho(N, "DataHora"), TVORuTipoCampo::tcDatHor).AsDateTime();
}
platform::TDateTime TNFSeR_ABRASFv2::LerDataEmissao(TVORuXmlNode* N) {
  return ObterConteudo(Filho(N, "DataEmissao"), TVORuTipoCampo::tcDatHor).AsDateTime();
}
platform::TDateTime TNFSeR_ABRASFv2::LerDataEmissaoRps(TVORuXmlNode* N) {
  return ObterConteudo(Filho(N, "DataEmissao"), TVORuTipoCampo::tcDatHor).AsDateTime();
}
platform::TDateTime TNFSeR_ABRASFv2::LerCompetencia(TVORuXmlNode* N) {
  return ObterConteudo(Filho(N, "Competencia"), TVORuTipoCampo::tcDat).AsDateTime();
}
// These two hooks read the country code of the service and of the taker separately, so a dialect
// can change one without touching the other.
int TNFSeR_ABRASFv2::LerCodigoPaisServico(TVORuXmlNode* N) {
  return static_cast<int>(ObterConteudo(Filho(N, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
}
int TNFSeR_ABRASFv2::LerCodigoPaisTomador(TVORuXmlNode* N) {
  return static_cast<int>(ObterConteudo(Filho(N, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
}

bool TNFSeR_ABRASFv2::LerXml() {
  // Taken from the provider before reading, because the texts of the declaration use it to replace
  // "&lt;br&gt;" with the configured line break.
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo xml não carregado.");
  LerParamsTabIni(true);
  // The text is normalized before the type check and before parsing, so both of them see the same
  // content.
  SetArquivo(NormatizarXml(Arquivo()));
  // The document kind decides which reader runs, and NFSe().tpXML records that choice.
  tpXML = VerificarInfNFSe(Arquivo()) ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  if (!FDocument) FDocument = std::make_unique<dfe::TVORuXmlDocument>();
  FDocument->Clear();
  FDocument->LoadFromXml(Arquivo());
  TVORuXmlNode* raiz = FDocument->Root();
  if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
  // Clears the model so that a reader loaded before keeps nothing from an earlier note; the "only
  // while empty" fallbacks below depend on this.
  NFSe().Clear();
  NFSe().tpXML = tpXML;
  const bool r = tpXML == TtpXML::txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  // The parsed tree is released after reading, so no node survives LerXml.
  FDocument.reset();
  return r;
}

bool TNFSeR_ABRASFv2::LerXmlNfse(TVORuXmlNode* ARoot) {
  // Finds the Nfse below an optional tcCompNfse wrapper, and falls back to the root when neither
  // is there. For example, a root holding Nfse/InfNfse reads that InfNfse, while a root holding
  // InfNfse directly reads it from the root.
  TVORuXmlNode* comp = Filho(ARoot, "tcCompNfse");
  TVORuXmlNode* nfse = Filho(comp ? comp : ARoot, "Nfse");
  LerInfNfse(nfse ? nfse : ARoot);
  // Cancellation and substitution are looked for only directly below the root, not inside the
  // Nfse.
  LerNfseCancelamento(ARoot);
  LerNfseSubstituicao(ARoot);
  LerCampoLink();
  return true;
}

bool TNFSeR_ABRASFv2::LerXmlRps(TVORuXmlNode* ARoot) {
  // Resetting IssRetido to stNenhum lets LerValores and LerServico take the retention from the
  // document, because both read it only while it is still stNenhum.
  NFSe().Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNenhum;
  LerInfDeclaracaoPrestacaoServico(ARoot);
  return true;
}

void TNFSeR_ABRASFv2::LerInfNfse(TVORuXmlNode* ANode) {
  TVORuXmlNode* i = Filho(ANode, "InfNfse");
  if (!i) return;
  TNFSe& n = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // The attribute name of the ID comes from the provider configuration, not from a fixed "Id".
  n.infNFSe.ID = dfe::ObterConteudoDoAtributo(i->Attributes().GetItem(p.ConfigGeral().Identificador));
  n.Numero = Str(i, "Numero");
  n.CodigoVerificacao = Str(i, "CodigoVerificacao");
  n.DataEmissao = LerDataEmissao(i);
  n.NfseSubstituida = Str(i, "NfseSubstituida");
  n.OutrasInformacoes = ComQuebras(Str(i, "OutrasInformacoes"));
  n.InformacoesComplementares = ComQuebras(Str(i, "InformacoesComplementares"));
  n.Link = Str(i, "UrlNfse");
  n.Competencia = LerCompetencia(i);
  n.Servico.Valores.IssRetido = p.StrToSituacaoTributaria(ok, Str(i, "IssRetido"));
  // UrlNfse comes first and LinkNota is the fallback; either one has "&amp;" unescaped afterwards.
  if (n.Link.empty()) n.Link = Str(i, "LinkNota");
  n.Link = SemEscape(n.Link);
  // Must run before the declaration is read: LerValores keeps the aliquots, values, base and net
  // value found here, and uses its own only where these are zero.
  LerValoresNfse(i);
  n.DescricaoCodigoTributacaoMunicipio = Str(i, "DescricaoCodigoTributacaoMunicípio");
  n.ValorCredito = Dec(i, "ValorCredito");
  LerIdentificacaoRps(i);
  LerServico(i);
  LerTomadorServico(i);
  LerPrestadorServico(i);
  LerEnderecoPrestador(i, "EnderecoPrestadorServico");
  LerOrgaoGerador(i);
  LerDeclaracaoPrestacaoServico(i);
  n.ChaveAcesso = Str(i, "ChaveAcesso");
  // Uses NumeroRps only when no IdentificacaoRps was found in InfNfse or in the declaration read
  // above.
  if (n.IdentificacaoRps.Numero.empty()) n.IdentificacaoRps.Numero = Str(i, "NumeroRps");
}

void TNFSeR_ABRASFv2::LerDeclaracaoPrestacaoServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* d = Filho(ANode, "DeclaracaoPrestacaoServico");
  // Some layouts nest the declaration under "Rps" instead of "DeclaracaoPrestacaoServico".
  if (!d) d = Filho(ANode, "Rps");
  if (d) LerInfDeclaracaoPrestacaoServico(d);
}

void TNFSeR_ABRASFv2::LerInfDeclaracaoPrestacaoServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* n = Filho(ANode, "InfDeclaracaoPrestacaoServico");
  // With no InfDeclaracaoPrestacaoServico wrapper, the given node itself is read as the
  // declaration.
  if (!n) n = ANode;
  TNFSe& nf = NFSe();
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  LerRps(n);
  // On an issued note, InfNfse has already set the competence, so the declaration's value is used
  // only when that one is zero.
  if (nf.Competencia == 0) nf.Competencia = LerCompetencia(n);
  LerListaServicos(n);
  LerServico(n);
  LerPrestador(n);
  LerTomadorServico(n);
  LerIntermediario(n);
  LerConstrucaoCivil(n);
  nf.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, Str(n, "RegimeEspecialTributacao"));
  const std::string natureza = Str(n, "NaturezaOperacao");
  // A missing nature stays noNenhum instead of going through the provider conversion.
  nf.NaturezaOperacao = natureza.empty() ? TnfseNaturezaOperacao::noNenhum : StrToNaturezaOperacao(ok, natureza);
  nf.OptanteSimplesNacional = p.StrToSimNao(ok, Str(n, "OptanteSimplesNacional"));
  nf.IncentivadorCultural = p.StrToSimNao(ok, Str(n, "IncentivoFiscal"));
  nf.DataPagamento = ObterConteudo(Filho(n, "DataPagamento"), TVORuTipoCampo::tcDat).AsDateTime();
  auto texto = [&](const char* nome) {
    // Escaped "<br>" markers become the provider's line break before ComQuebras runs.
    return ComQuebras(platform::ReplaceAll(Str(n, nome), "&lt;br&gt;", FpQuebradeLinha));
  };
  // The texts of InfNfse, read earlier, take precedence over the declaration's texts.
  if (nf.InformacoesComplementares.empty()) nf.InformacoesComplementares = texto("InformacoesComplementares");
  if (nf.OutrasInformacoes.empty()) nf.OutrasInformacoes = texto("OutrasInformacoes");
}

void TNFSeR_ABRASFv2::LerRps(TVORuXmlNode* ANode) {
  TVORuXmlNode* r = Filho(ANode, "Rps");
  // With no "Rps" child, the node is read as the RPS itself.
  if (!r) r = ANode;
  TNFSe& n = NFSe();
  bool ok = false;
  LerIdentificacaoRps(r);
  n.DataEmissaoRps = LerDataEmissaoRps(r);
  n.StatusRps = Provider().StrToStatusRPS(ok, Str(r, "Status"));
  // An RPS whose status is cancelled marks the note as cancelled even when there is no
  // cancellation group.
  if (n.StatusRps == TStatusRPS::srCancelado) n.SituacaoNfse = TStatusNFSe::snCancelado;
  LerRpsSubstituido(r);
}

void TNFSeR_ABRASFv2::LerIdentificacaoRps(TVORuXmlNode* ANode) {
  TVORuXmlNode* id = Filho(ANode, "IdentificacaoRps");
  if (!id) return;
  bool ok = false;
  NFSe().IdentificacaoRps.Numero = Str(id, "Numero");
  NFSe().IdentificacaoRps.Serie = Str(id, "Serie");
  NFSe().IdentificacaoRps.Tipo = Provider().StrToTipoRPS(ok, Str(id, "Tipo"));
}

void TNFSeR_ABRASFv2::LerRpsSubstituido(TVORuXmlNode* ANode) {
  TVORuXmlNode* id = Filho(ANode, "RpsSubstituido");
  if (!id) return;
  bool ok = false;
  NFSe().RpsSubstituido.Numero = Str(id, "Numero");
  NFSe().RpsSubstituido.Serie = Str(id, "Serie");
  NFSe().RpsSubstituido.Tipo = Provider().StrToTipoRPS(ok, Str(id, "Tipo"));
}

void TNFSeR_ABRASFv2::LerPrestador(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* p = Filho(ANode, "Prestador")) LerIdentificacaoPrestador(p);
}

void TNFSeR_ABRASFv2::LerPrestadorServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* p = Filho(ANode, "PrestadorServico");
  // Issued notes use "PrestadorServico" and declarations use "Prestador"; both go through the same
  // reader.
  if (!p) p = Filho(ANode, "Prestador");
  if (!p) return;
  LerIdentificacaoPrestador(p);
  // Set after the identification, so this value replaces any name that LerIdentificacaoPrestador
  // found inside IdentificacaoPrestador.
  NFSe().Prestador.RazaoSocial = SemEscape(Str(p, "RazaoSocial"));
  NFSe().Prestador.NomeFantasia = Str(p, "NomeFantasia");
  LerEnderecoPrestador(p, "Endereco");
  LerContatoPrestador(p);
}

void TNFSeR_ABRASFv2::LerIdentificacaoPrestador(TVORuXmlNode* ANode) {
  TVORuXmlNode* x = Filho(ANode, "IdentificacaoPrestador");
  // Some layouts put the document number directly under the provider, without an
  // IdentificacaoPrestador group.
  if (!x) x = ANode;
  TDadosPrestador& p = NFSe().Prestador;
  // Order of lookup: a plain Cnpj first, then Cpf under CpfCnpj, then Cnpj under CpfCnpj.
  p.IdentificacaoPrestador.CpfCnpj = Str(x, "Cnpj");
  if (p.IdentificacaoPrestador.CpfCnpj.empty()) p.IdentificacaoPrestador.CpfCnpj = Str(Filho(x, "CpfCnpj"), "Cpf");
  if (p.IdentificacaoPrestador.CpfCnpj.empty()) p.IdentificacaoPrestador.CpfCnpj = Str(Filho(x, "CpfCnpj"), "Cnpj");
  p.IdentificacaoPrestador.InscricaoMunicipal = Str(x, "InscricaoMunicipal");
  // A name inside the identification is used only while the provider has none.
  if (p.RazaoSocial.empty()) p.RazaoSocial = SemEscape(Str(x, "RazaoSocial"));
}

void TNFSeR_ABRASFv2::LerEndereco(TVORuXmlNode* E, TEndereco& e, bool ACodigoPais) {
  e.Endereco = Str(E, "Endereco");
  // The street is read from "Endereco" or, when that is missing, from "Logradouro".
  if (e.Endereco.empty()) e.Endereco = Str(E, "Logradouro");
  e.Numero = Str(E, "Numero");
  e.Complemento = Str(E, "Complemento");
  e.Bairro = Str(E, "Bairro");
  e.CodigoMunicipio = Str(E, "CodigoMunicipio");
  e.UF = Str(E, "Uf");
  if (ACodigoPais) e.CodigoPais = static_cast<int>(ObterConteudo(Filho(E, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
  e.CEP = Str(E, "Cep");
  std::string uf;
  // A code that is not numeric becomes 0 for the lookup. The UF returned by the lookup is used
  // only when the document gives none.
  e.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(e.CodigoMunicipio, 0), uf);
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ABRASFv2::LerEnderecoPrestador(TVORuXmlNode* ANode, const std::string& AGrupo) {
  if (TVORuXmlNode* e = Filho(ANode, AGrupo)) LerEndereco(e, NFSe().Prestador.Endereco, true);
}

void TNFSeR_ABRASFv2::LerContatoPrestador(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* c = Filho(ANode, "Contato")) {
    NFSe().Prestador.Contato.Telefone = Str(c, "Telefone");
    NFSe().Prestador.Contato.Email = Str(c, "Email");
  }
}

void TNFSeR_ABRASFv2::LerTomadorServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* t = Filho(ANode, "TomadorServico");
  // Both element names are accepted, and the first one found is used.
  if (!t) t = Filho(ANode, "Tomador");
  if (!t) return;
  NFSe().Tomador.RazaoSocial = SemEscape(Str(t, "RazaoSocial"));
  NFSe().Tomador.IdentificacaoTomador.Nif = Str(t, "NifTomador");
  // The identification reader reads Endereco and Contato again inside IdentificacaoTomador, so
  // where both exist, those inner groups replace the ones read just before.
  LerIdentificacaoTomador(t);
  LerEnderecoTomador(t);
  LerContatoTomador(t);
}

void TNFSeR_ABRASFv2::LerIdentificacaoTomador(TVORuXmlNode* ANode) {
  TVORuXmlNode* x = Filho(ANode, "IdentificacaoTomador");
  if (!x) return;
  TDadosTomador& t = NFSe().Tomador;
  // A CPF takes precedence over a CNPJ inside CpfCnpj.
  if (TVORuXmlNode* c = Filho(x, "CpfCnpj")) {
    t.IdentificacaoTomador.CpfCnpj = Str(c, "Cpf");
    if (t.IdentificacaoTomador.CpfCnpj.empty()) t.IdentificacaoTomador.CpfCnpj = Str(c, "Cnpj");
  }
  t.IdentificacaoTomador.InscricaoMunicipal = Str(x, "InscricaoMunicipal");
  t.IdentificacaoTomador.InscricaoEstadual = Str(x, "InscricaoEstadual");
  if (t.RazaoSocial.empty()) t.RazaoSocial = SemEscape(Str(x, "RazaoSocial"));
  LerEnderecoTomador(x);
  LerContatoTomador(x);
}

void TNFSeR_ABRASFv2::LerEnderecoTomador(TVORuXmlNode* ANode) {
  TEndereco& e = NFSe().Tomador.Endereco;
  if (TVORuXmlNode* E = Filho(ANode, "Endereco")) {
    LerEndereco(E, e, false);
    // LerEndereco is called with ACodigoPais false, so the country code is read only through this
    // virtual hook.
    e.CodigoPais = LerCodigoPaisTomador(E);
  }
  // Read after the domestic address, so a foreign address replaces the street, when it has a full
  // one, and the country code.
  if (TVORuXmlNode* X = Filho(ANode, "EnderecoExterior")) {
    const std::string completo = Str(X, "EnderecoCompletoExterior");
    if (!completo.empty()) e.Endereco = completo;
    e.CodigoPais = static_cast<int>(ObterConteudo(Filho(X, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
    // A positive code other than 1058 sets the state to "EX"; a code of 0 leaves the state as it
    // was.
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

void TNFSeR_ABRASFv2::LerContatoTomador(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* c = Filho(ANode, "Contato")) {
    NFSe().Tomador.Contato.Telefone = Str(c, "Telefone");
    NFSe().Tomador.Contato.Email = Str(c, "Email");
  }
}

void TNFSeR_ABRASFv2::LerIntermediario(TVORuXmlNode* ANode) {
  TVORuXmlNode* m = Filho(ANode, "Intermediario");
  if (!m) return;
  TDadosIntermediario& i = NFSe().Intermediario;
  if (TVORuXmlNode* id = Filho(m, "IdentificacaoIntermediario")) {
    // A CPF takes precedence over a CNPJ for the intermediary as well.
    i.Identificacao.CpfCnpj = Str(Filho(id, "CpfCnpj"), "Cpf");
    if (i.Identificacao.CpfCnpj.empty()) i.Identificacao.CpfCnpj = Str(Filho(id, "CpfCnpj"), "Cnpj");
    i.Identificacao.InscricaoMunicipal = Str(id, "InscricaoMunicipal");
  }
  i.RazaoSocial = Str(m, "RazaoSocial");
  i.CodigoMunicipio = Str(m, "CodigoMunicipio");
}

void TNFSeR_ABRASFv2::LerOrgaoGerador(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* o = Filho(ANode, "OrgaoGerador")) {
    NFSe().OrgaoGerador.CodigoMunicipio = Str(o, "CodigoMunicipio");
    NFSe().OrgaoGerador.Uf = Str(o, "Uf");
  }
}

void TNFSeR_ABRASFv2::LerConstrucaoCivil(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* c = Filho(ANode, "ConstrucaoCivil")) {
    NFSe().ConstrucaoCivil.CodigoObra = Str(c, "CodigoObra");
    NFSe().ConstrucaoCivil.Art = Str(c, "Art");
  }
}

void TNFSeR_ABRASFv2::LerNfseCancelamento(TVORuXmlNode* ANode) {
  // Passes the default element name "Confirmacao".
  if (TVORuXmlNode* x = Filho(ANode, "NfseCancelamento")) LerConfirmacao(x);
}

void TNFSeR_ABRASFv2::LerConfirmacao(TVORuXmlNode* ANode, std::string_view AElemento) {
  TVORuXmlNode* c = Filho(ANode, AElemento);
  if (!c) return;
  TNFSe& n = NFSe();
  // The ID is read from the fixed "Id" attribute of the confirmation.
  n.NfseCancelamento.ID = dfe::ObterConteudoDoAtributo(c->Attributes().GetItem("Id"));
  if (TVORuXmlNode* inf = Filho(Filho(c, "Pedido"), "InfPedidoCancelamento")) {
    LerIdentificacaoNfse(inf);
    n.NfseCancelamento.Pedido.CodigoCancelamento = Str(inf, "CodigoCancelamento");
  }
  // Starts as normal, and every later step can only move the situation to cancelled.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (TVORuXmlNode* ic = Filho(c, "InfConfirmacaoCancelamento")) {
    n.NfseCancelamento.Sucesso = ObterConteudo(Filho(ic, "Sucesso"), TVORuTipoCampo::tcBool).AsBoolean();
    // A positive date in InfConfirmacaoCancelamento marks the note as cancelled. The date stored
    // in the model, though, is the one read just below from the confirmation element itself.
    n.NfseCancelamento.DataHora = LerDataHora(ic);
    if (n.NfseCancelamento.DataHora > 0) n.SituacaoNfse = TStatusNFSe::snCancelado;
  }
  n.NfseCancelamento.DataHora = LerDataHoraCancelamento(c);
  // The note is also cancelled when the RPS read earlier had a cancelled status.
  if (n.NfseCancelamento.DataHora > 0 || n.StatusRps == TStatusRPS::srCancelado)
    n.SituacaoNfse = TStatusNFSe::snCancelado;
}

void TNFSeR_ABRASFv2::LerIdentificacaoNfse(TVORuXmlNode* ANode) {
  TVORuXmlNode* j = Filho(ANode, "IdentificacaoNfse");
  if (!j) return;
  TIdentificacaoNfse& id = NFSe().NfseCancelamento.Pedido.IdentificacaoNfse;
  id.Numero = Str(j, "Numero");
  id.Cnpj = Str(j, "Cnpj");
  // Fallback order for the document number: a plain Cnpj, then Cpf under CpfCnpj, then Cnpj under
  // CpfCnpj.
  if (id.Cnpj.empty()) id.Cnpj = Str(Filho(j, "CpfCnpj"), "Cpf");
  if (id.Cnpj.empty()) id.Cnpj = Str(Filho(j, "CpfCnpj"), "Cnpj");
  id.InscricaoMunicipal = Str(j, "InscricaoMunicipal");
  id.CodigoMunicipio = Str(j, "CodigoMunicipio");
}

void TNFSeR_ABRASFv2::LerNfseSubstituicao(TVORuXmlNode* ANode) {
  // Reads the replacing note's number only when the nested NfseSubstituicao/SubstituicaoNfse pair
  // exists.
  if (TVORuXmlNode* s = Filho(Filho(ANode, "NfseSubstituicao"), "SubstituicaoNfse"))
    NFSe().NfseSubstituidora = Str(s, "NfseSubstituidora");
}

// ---- Service, items and values --------------------------------------------------------------------------

void TNFSeR_ABRASFv2::LerValoresNfse(TVORuXmlNode* ANode) {
  // Reads the totals of the issued note into both ValoresNfse and the service values. The nonzero
  // entries written here are the ones LerValores keeps.
  TVORuXmlNode* g = Filho(ANode, "ValoresNfse");
  if (!g) return;
  TValoresNfse& vn = NFSe().ValoresNfse;
  TValores& v = NFSe().Servico.Valores;
  vn.BaseCalculo = Dec(g, "BaseCalculo");
  // The aliquot is read with four decimals (tcDe4) and then normalized, the same way the service
  // values and the items are.
  vn.Aliquota = NormatizarAliquota(Dec(g, "Aliquota", TVORuTipoCampo::tcDe4));
  vn.ValorIss = Dec(g, "ValorIss");
  vn.ValorLiquidoNfse = Dec(g, "ValorLiquidoNfse");
  v.AliquotaIr = Dec(g, "AliquotaIr");
  v.AliquotaInss = Dec(g, "AliquotaInss");
  v.AliquotaPis = Dec(g, "AliquotaPis");
  v.AliquotaCofins = Dec(g, "AliquotaCofins");
  v.AliquotaCsll = Dec(g, "AliquotaCsll");
  v.AliquotaCpp = Dec(g, "AliquotaCpp");
  v.ValorIr = Dec(g, "ValorIr");
  v.ValorInss = Dec(g, "ValorInss");
  v.ValorPis = Dec(g, "ValorPis");
  v.ValorCofins = Dec(g, "ValorCofins");
  v.ValorCsll = Dec(g, "ValorCsll");
  v.ValorCpp = Dec(g, "ValorCpp");
  v.BaseCalculo = vn.BaseCalculo;
  v.Aliquota = vn.Aliquota;
  v.ValorIss = vn.ValorIss;
  v.ValorLiquidoNfse = vn.ValorLiquidoNfse;
  // The service value starts out as the net value. LerValores replaces it with ValorServicos
  // whenever that element is nonzero.
  v.ValorServicos = vn.ValorLiquidoNfse;
}

void TNFSeR_ABRASFv2::Derivados(bool AComTaxaTurismo) {
  TValores& v = NFSe().Servico.Valores;
  // A retained ISS moves into ValorIssRetido and leaves ValorIss at 0. For example, with ValorIss
  // 50 and stRetencao, the result is ValorIssRetido 50 and ValorIss 0.
  if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) {
    v.ValorIssRetido = v.ValorIss;
    v.ValorIss = 0;
  } else {
    v.ValorIssRetido = 0;
  }
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCpp;
  // The net value is the note's own (ValoresNfse's, else the declaration's),
  // as the legal document states it, also where it differs from the one
  // computed; it is computed only for a note that gives none (or 0).
  if (NFSe().ValoresNfse.ValorLiquidoNfse == 0)
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  // Both discounts are subtracted; the tourism fee is added only in the service-level call, since
  // the item loop passes false.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado +
                           (AComTaxaTurismo ? v.ValorTaxaTurismo : 0);
}

void TNFSeR_ABRASFv2::LerServico(TVORuXmlNode* ANode) {
  TVORuXmlNode* s = Filho(ANode, "Servico");
  if (!s) return;
  // When a tcDadosServico wrapper is present, the service fields are read below it.
  if (TVORuXmlNode* dados = Filho(s, "tcDadosServico")) s = dados;
  TNFSe& n = NFSe();
  TDadosServico& sv = n.Servico;
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  LerValores(s);
  std::string codigo = Str(s, "ItemListaServico");
  // With no ItemListaServico, the digits of the municipal tax code stand in for it; for example,
  // "01.07" becomes "0107" before normalization.
  if (codigo.empty()) codigo = util::Digitos(Str(s, "CodigoTributacaoMunicipio"));
  const std::string responsavel = Str(s, "ResponsavelRetencao");
  sv.ResponsavelRetencao =
      responsavel.empty() ? TnfseResponsavelRetencao::rtNenhum : p.StrToResponsavelRetencao(ok, responsavel);
  sv.ItemListaServico = NormatizarItemListaServico(codigo);
  sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico);
  sv.CodigoCnae = Str(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = Str(s, "CodigoTributacaoMunicipio");
  sv.CodigoNBS = Str(s, "CodigoNbs");
  sv.Discriminacao = ComQuebras(Str(s, "Discriminacao"));
  // Called with the discrimination already put through ComQuebras.
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = Str(s, "CodigoMunicipio");
  if (sv.CodigoMunicipio.empty()) sv.CodigoMunicipio = Str(s, "MunicipioPrestacaoServico");
  // Cleared first, so a service without a municipality code gets an empty "name/UF" instead of one
  // kept from earlier.
  sv.MunicipioPrestacaoServico.clear();
  if (!sv.CodigoMunicipio.empty()) {
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(platform::StrToIntDef(sv.CodigoMunicipio, 0), uf);
    sv.MunicipioPrestacaoServico = nome + "/" + uf;
  }
  sv.CodigoPais = LerCodigoPaisServico(s);
  sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, Str(s, "ExigibilidadeISS"));
  sv.IdentifNaoExigibilidade = Str(s, "IdentifNaoExigibilidade");
  sv.MunicipioIncidencia = static_cast<int>(ObterConteudo(Filho(s, "MunicipioIncidencia"), TVORuTipoCampo::tcInt).AsInteger());
  sv.xMunicipioIncidencia.clear();
  // A zero or negative code leaves the description empty instead of looking it up.
  if (sv.MunicipioIncidencia > 0) {
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(sv.MunicipioIncidencia, uf);
    sv.xMunicipioIncidencia = nome + "/" + uf;
  }
  sv.NumeroProcesso = Str(s, "NumeroProcesso");
  // The retention from InfNfse, or one read by LerValores, takes precedence; "IssRetido" under
  // Servico is read only while the field is still stNenhum.
  if (sv.Valores.IssRetido == TnfseSituacaoTributaria::stNenhum)
    sv.Valores.IssRetido = p.StrToSituacaoTributaria(ok, Str(s, "IssRetido"));
  // Runs after IssRetido is settled, because the split into retained ISS depends on it.
  Derivados(true);
  n.TipoRecolhimento = p.SituacaoTributariaDescricao(sv.Valores.IssRetido);
}

void TNFSeR_ABRASFv2::LerListaServicos(TVORuXmlNode* ANode) {
  if (TVORuXmlNode* lista = Filho(ANode, "ListaServicos")) LerItensServico(lista);
}

void TNFSeR_ABRASFv2::LerItensServico(TVORuXmlNode* ALista) {
  TDadosServico& sv = NFSe().Servico;
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  // Each "Servico" child under any namespace adds one item. The fields at service level are
  // overwritten on every pass, so the last item's values are the ones that remain.
  for (TVORuXmlNode* s : ALista->Childrens().FindAllAnyNs("Servico")) {
    TItemServicoCollectionItem& item = sv.ItemServico.New();
    item.Quantidade = 1;
    if (TVORuXmlNode* w = Filho(s, "Valores")) {
      item.ValorUnitario = Dec(w, "ValorServicos");
      item.ValorDeducoes = Dec(w, "ValorDeducoes");
      item.ValorISS = Dec(w, "ValorIss");
      item.Aliquota = NormatizarAliquota(Dec(w, "Aliquota", TVORuTipoCampo::tcDe4));
      item.BaseCalculo = Dec(w, "BaseCalculo");
      // Every item counts as one unit, so its total equals its unit value.
      item.ValorTotal = item.Quantidade * item.ValorUnitario;
    }
    item.ItemListaServico = NormatizarItemListaServico(Str(s, "ItemListaServico"));
    item.CodigoCnae = Str(s, "CodigoCnae");
    item.Descricao = ComQuebras(Str(s, "Discriminacao"));
    sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico);
    sv.CodigoTributacaoMunicipio = Str(s, "CodigoTributacaoMunicipio");
    sv.CodigoNBS = Str(s, "CodigoNbs");
    sv.CodigoMunicipio = Str(s, "CodigoMunicipio");
    sv.CodigoPais = static_cast<int>(ObterConteudo(Filho(s, "CodigoPais"), TVORuTipoCampo::tcInt).AsInteger());
    sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, Str(s, "ExigibilidadeISS"));
    sv.MunicipioIncidencia = static_cast<int>(ObterConteudo(Filho(s, "MunicipioIncidencia"), TVORuTipoCampo::tcInt).AsInteger());
    sv.NumeroProcesso = Str(s, "NumeroProcesso");
    sv.InfAdicional = Str(s, "InfAdicional");
    sv.Valores.IssRetido = p.StrToSituacaoTributaria(ok, Str(s, "IssRetido"));
    // Recomputes totals after each item with the item's IssRetido, leaving out the tourism fee.
    Derivados(false);
  }
}

void TNFSeR_ABRASFv2::LerValores(TVORuXmlNode* AServico) {
  TVORuXmlNode* w = Filho(AServico, "Valores");
  if (!w) return;
  TValores& v = NFSe().Servico.Valores;
  TValoresNfse& vn = NFSe().ValoresNfse;
  IVORuNFSeProvider& p = Provider();
  bool ok = false;
  v.ValorServicos = Dec(w, "ValorServicos");
  // When ValorServicos is missing or 0, the net value read from ValoresNfse, if any, is used in
  // its place.
  if (v.ValorServicos == 0) v.ValorServicos = v.ValorLiquidoNfse;
  v.ValorDeducoes = Dec(w, "ValorDeducoes");
  // The aliquot and the value of a tax are read only while they are zero, so figures from
  // ValoresNfse stay. The retained flag is always read from this group.
  auto imposto = [&](const char* nome, double& aliquota, TnfseSimNao& retido, double& valor) {
    const std::string n(nome);
    if (aliquota == 0) aliquota = Dec(w, "Aliquota" + n);
    retido = p.StrToSimNao(ok, Str(w, "Retido" + n));
    if (valor == 0) valor = Dec(w, "Valor" + n);
  };
  imposto("Pis", v.AliquotaPis, v.RetidoPis, v.ValorPis);
  imposto("Cofins", v.AliquotaCofins, v.RetidoCofins, v.ValorCofins);
  imposto("Inss", v.AliquotaInss, v.RetidoInss, v.ValorInss);
  imposto("Ir", v.AliquotaIr, v.RetidoIr, v.ValorIr);
  imposto("Csll", v.AliquotaCsll, v.RetidoCsll, v.ValorCsll);
  if (v.ValorIss == 0) v.ValorIss = Dec(w, "ValorIss");
  imposto("Cpp", v.AliquotaCpp, v.RetidoCpp, v.ValorCpp);
  v.OutrasRetencoes = Dec(w, "OutrasRetencoes");
  v.ValorTotalTributos = Dec(w, "ValorTotTributos");
  // A base read here goes into both ValorNfse and the service values, but only when ValoresNfse
  // gave none.
  if (vn.BaseCalculo == 0) v.BaseCalculo = vn.BaseCalculo = Dec(w, "BaseCalculo");
  if (vn.ValorIss == 0) vn.ValorIss = v.ValorIss;
  if (v.Aliquota == 0) v.Aliquota = Dec(w, "Aliquota", TVORuTipoCampo::tcDe4);
  // Normalized in either case, so an aliquot taken from ValoresNfse passes through
  // NormatizarAliquota a second time.
  v.Aliquota = NormatizarAliquota(v.Aliquota);
  // The net value is read here only when ValoresNfse had none. A nonzero value then stops
  // Derivados from computing one.
  if (vn.ValorLiquidoNfse == 0) v.ValorLiquidoNfse = vn.ValorLiquidoNfse = Dec(w, "ValorLiquidoNfse");
  v.DescontoCondicionado = Dec(w, "DescontoCondicionado");
  v.DescontoIncondicionado = Dec(w, "DescontoIncondicionado");
  if (v.IssRetido == TnfseSituacaoTributaria::stNenhum) v.IssRetido = p.StrToSituacaoTributaria(ok, Str(w, "IssRetido"));
  // The tourism fee is read only while it is zero; Derivados adds it when called from LerServico.
  if (v.ValorTaxaTurismo == 0) v.ValorTaxaTurismo = Dec(w, "ValorTTS");
}

}  // namespace nfse
