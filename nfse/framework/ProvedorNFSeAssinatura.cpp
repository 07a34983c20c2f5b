// The provider base: signing steps, identifier attributes and the small
// message builders the ABRASF bases and many dialects share.
#include "dfe/core/DFeUtil.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

// An empty prefix gives an empty string, so the tag names built from it stay unprefixed; a prefix
// such as "ns" becomes "ns:".
std::string TVORuNFSeProvider::ComDoisPontos(const std::string& APrefixo) {
  return APrefixo.empty() ? std::string() : APrefixo + ":";
}

// With IncluirURI on, the attribute name is the configured identifier; otherwise it is "ID". Both
// signing paths pass this one name to the URI lookup and to the signer, so the two agree.
std::string TVORuNFSeProvider::IdAttrAssinatura() const {
  return FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : std::string("ID");
}

// Signs Response.ArquivoEnvio in place. The document element carries the message prefix and the
// info element does not.
void TVORuNFSeProvider::AssinarMensagem(TNFSeWebserviceResponse& Response, bool AAssinar,
                                        const TDocElement& AElemento) {
  if (!AAssinar) return;
  const std::string idAttr = IdAttrAssinatura();
  try {
    // The signature Id is built from the unsigned message, before the signer adds anything to it.
    const std::string idSig = GerarIdAssinatura(Response.ArquivoEnvio, AElemento.DocElemento, idAttr);
    Response.ArquivoEnvio = FOwner.SSL().Assinar(Response.ArquivoEnvio,
                                                 ComDoisPontos(FConfigMsgDados.Prefixo) + AElemento.DocElemento,
                                                 AElemento.InfElemento, {}, {}, {}, idAttr, idSig);
  } catch (const std::exception& e) {
    // Response.ArquivoEnvio is assigned only after the signer returns, so a failure leaves the
    // unsigned message in place and records the exception text as error X801.
    Response.Erros.NovoCodigo("X801", e.what());
  }
}

// Chooses the flag and element by send mode. When the mode's service is not offered, it returns
// before signing.
void TVORuNFSeProvider::AssinarEmitir(TNFSeEmiteResponse& Response) {
  const TVORuNFSeServicosDispobilizados& servicos = FConfigGeral.ServicosDisponibilizados;
  bool assinar = false;
  // This starts as the batch element because the async and test modes use it unchanged.
  const TDocElement* elemento = &FConfigMsgDados.LoteRps;
  std::string elementoAssinado;
  const std::string p1 = ComDoisPontos(FConfigMsgDados.Prefixo);
  const std::string p2 = ComDoisPontos(FConfigMsgDados.PrefixoTS);
  switch (Response.ModoEnvio) {
    case TmodoEnvio::meLoteAssincrono:
    case TmodoEnvio::meTeste:
      // Test and async sending share a case, and each checks its own service flag.
      if ((Response.ModoEnvio == TmodoEnvio::meTeste && !servicos.TestarEnvio) ||
          (Response.ModoEnvio == TmodoEnvio::meLoteAssincrono && !servicos.EnviarLoteAssincrono))
        return;
      assinar = FConfigAssinar.LoteRps;
      // The info element stays unprefixed here. The synchronous mode gives it the message prefix
      // and the unit/automatic modes give it the types prefix, while the document element always
      // takes the message prefix.
      elementoAssinado = elemento->InfElemento;
      break;
    case TmodoEnvio::meLoteSincrono:
      if (!servicos.EnviarLoteSincrono) return;
      assinar = FConfigAssinar.LoteRps;
      elemento = &FConfigMsgDados.LoteRpsSincrono;
      elementoAssinado = p1 + elemento->InfElemento;
      break;
    case TmodoEnvio::meUnitario:
    case TmodoEnvio::meAutomatico:
      // There is no service check for meAutomatico, so it signs whenever LoteGerarNFSe is on.
      if (Response.ModoEnvio == TmodoEnvio::meUnitario && !servicos.EnviarUnitario) return;
      assinar = FConfigAssinar.LoteGerarNFSe;
      elemento = &FConfigMsgDados.GerarNFSe;
      elementoAssinado = p2 + elemento->InfElemento;
      break;
  }
  // A mode no case handles leaves assinar false, so nothing is signed.
  if (!assinar) return;
  const std::string idAttr = IdAttrAssinatura();
  try {
    const std::string idSig = GerarIdAssinatura(Response.ArquivoEnvio, elemento->DocElemento, idAttr);
    Response.ArquivoEnvio = FOwner.SSL().Assinar(Response.ArquivoEnvio, p1 + elemento->DocElemento, elementoAssinado,
                                                 {}, {}, {}, idAttr, idSig);
  } catch (const std::exception& e) {
    Response.Erros.NovoCodigo("X801", e.what());
  }
}

// Range and period queries share one element. Number, verification code, key and any unlisted type
// fall through to the general ConsultarNFSe flag and element.
void TVORuNFSeProvider::ElementoDaConsulta(TtpConsulta ATipo, bool& AAssinar, const TDocElement*& AElemento) {
  switch (ATipo) {
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo:
      AAssinar = FConfigAssinar.ConsultarNFSePorFaixa;
      AElemento = &FConfigMsgDados.ConsultarNFSePorFaixa;
      return;
    case TtpConsulta::tcServicoPrestado:
      AAssinar = FConfigAssinar.ConsultarNFSeServicoPrestado;
      AElemento = &FConfigMsgDados.ConsultarNFSeServicoPrestado;
      return;
    case TtpConsulta::tcServicoTomado:
      AAssinar = FConfigAssinar.ConsultarNFSeServicoTomado;
      AElemento = &FConfigMsgDados.ConsultarNFSeServicoTomado;
      return;
    case TtpConsulta::tcPorNumero:
    case TtpConsulta::tcPorCodigoVerificacao:
    case TtpConsulta::tcPorChave: break;
  }
  AAssinar = FConfigAssinar.ConsultarNFSe;
  AElemento = &FConfigMsgDados.ConsultarNFSe;
}

// ElementoDaConsulta sets the element on every path, so the dereference below always has a target.
void TVORuNFSeProvider::AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  bool assinar = false;
  const TDocElement* elemento = nullptr;
  ElementoDaConsulta(Response.InfConsultaNFSe.tpConsulta, assinar, elemento);
  AssinarMensagem(Response, assinar, *elemento);
}

// Each wrapper hands one service's flag and element to AssinarMensagem, so FConfigAssinar alone
// turns signing on or off per service.
void TVORuNFSeProvider::AssinarConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarSituacao, FConfigMsgDados.ConsultarSituacao);
}
void TVORuNFSeProvider::AssinarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarLote, FConfigMsgDados.ConsultarLote);
}
void TVORuNFSeProvider::AssinarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarNFSeRps, FConfigMsgDados.ConsultarNFSeRps);
}
void TVORuNFSeProvider::AssinarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarLinkNFSe, FConfigMsgDados.ConsultarLinkNFSe);
}
void TVORuNFSeProvider::AssinarCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.CancelarNFSe, FConfigMsgDados.CancelarNFSe);
}
void TVORuNFSeProvider::AssinarSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.SubstituirNFSe, FConfigMsgDados.SubstituirNFSe);
}
void TVORuNFSeProvider::AssinarGerarToken(TNFSeGerarTokenResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.GerarToken, FConfigMsgDados.GerarToken);
}
void TVORuNFSeProvider::AssinarEnviarEvento(TNFSeEnviarEventoResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.EnviarEvento, FConfigMsgDados.EnviarEvento);
}
void TVORuNFSeProvider::AssinarConsultarEvento(TNFSeConsultarEventoResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarEvento, FConfigMsgDados.ConsultarEvento);
}
void TVORuNFSeProvider::AssinarConsultarDFe(TNFSeConsultarDFeResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarDFe, FConfigMsgDados.ConsultarDFe);
}
void TVORuNFSeProvider::AssinarConsultarParam(TNFSeConsultarParamResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarParam, FConfigMsgDados.ConsultarParam);
}
void TVORuNFSeProvider::AssinarConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) {
  AssinarMensagem(Response, FConfigAssinar.ConsultarSeqRps, FConfigMsgDados.ConsultarSeqRps);
}

// ---- Identifiers ------------------------------------------------------------------------------------

std::string TVORuNFSeProvider::GerarIdAssinatura(const std::string& AXml, const std::string& ADocElemento,
                                                 const std::string& AIdAttr) {
  // An empty IdSignatureValue gives no Id attribute. With "Ass_" and URI "123" the result is `
  // Id="Ass_123"`, and the leading space lets it be appended inside a tag.
  if (FConfigAssinar.IdSignatureValue.empty()) return {};
  const std::string uri = dfe::util::ObterURI(AXml, ADocElemento, AIdAttr);
  return " Id=\"" + FConfigAssinar.IdSignatureValue + uri + "\"";
}

// Everything up to the first '>' (the root start tag with any attributes) is replaced by a new Rps
// start tag. With PrefixoTS "tc", `<Rps xmlns="x"><InfRps/></Rps>` becomes
// `<tc:Rps><InfRps/></tc:Rps>`. Input with no '>' is kept whole after the new tag.
std::string TVORuNFSeProvider::AjustarTagRps(const std::string& AXml) {
  const std::string prefixo = ComDoisPontos(FConfigMsgDados.PrefixoTS);
  const std::size_t fim = AXml.find('>');
  std::string resto = fim == std::string::npos ? AXml : AXml.substr(fim + 1);
  // The root's end tag takes the same name, so that the fragment stays
  // well formed under a types prefix.
  const std::size_t fecha = resto.rfind("</");
  const std::size_t fimFecha = fecha == std::string::npos ? std::string::npos : resto.find('>', fecha);
  // Under an empty prefix the end tag is left as it came.
  if (!prefixo.empty() && fimFecha != std::string::npos) {
    const std::string nome = resto.substr(fecha + 2, fimFecha - fecha - 2);
    const std::size_t doisPontos = nome.find(':');
    // Only a last end tag whose local name is Rps, whatever its prefix, is renamed. Any other last
    // end tag stays.
    if ((doisPontos == std::string::npos ? nome : nome.substr(doisPontos + 1)) == "Rps")
      resto = resto.substr(0, fecha) + "</" + prefixo + "Rps>" + resto.substr(fimFecha + 1);
  }
  return "<" + prefixo + "Rps>" + resto;
}

// With Identificador "Id" and batch "15", this gives ` Id="Lote_15"`. An empty identifier gives no
// attribute.
std::string TVORuNFSeProvider::GerarIdLote(const std::string& ANumeroLote) {
  if (FConfigGeral.Identificador.empty()) return {};
  return " " + FConfigGeral.Identificador + "=\"Lote_" + ANumeroLote + "\"";
}

std::string TVORuNFSeProvider::GerarIdCancelamento(const std::string& ACNPJ, const std::string& AInscMun,
                                                   const std::string& ANumeroNFSe) {
  if (FConfigGeral.Identificador.empty()) return {};
  // The parts are joined with no separator: CNPJ "111", municipal registration "22" and note "5"
  // give Canc_111225.
  return " " + FConfigGeral.Identificador + "=\"Canc_" + ACNPJ + AInscMun + ANumeroNFSe + "\"";
}

// ---- Message builders ----------------------------------------------------------------------------------

std::string TVORuNFSeProvider::GerarCabecalho(const std::string& ANameSpace) {
  // An empty namespace falls back to the RPS message's xmlns.
  const std::string ns = ANameSpace.empty() ? FConfigMsgDados.XmlRps.xmlns : ANameSpace;
  return "<cabecalho versao=\"" + FConfigWebServices.VersaoAtrib + "\" xmlns=\"" + ns + "\"><versaoDados>" +
         FConfigWebServices.VersaoDados + "</versaoDados></cabecalho>";
}

std::string TVORuNFSeProvider::GerarTagCpfCnpj(const std::string& ACpfCnpj, const std::string& APrefixo) {
  const std::string digitos = util::Digitos(ACpfCnpj);
  // If util::Digitos returns an empty string, no tag is written.
  if (digitos.empty()) return {};
  // A 14-character result is tagged Cnpj and any other length Cpf. The prefix is prepended to both
  // tags as given, so it must already carry its colon.
  const std::string nome = digitos.size() == 14 ? "Cnpj>" : "Cpf>";
  return "<" + APrefixo + nome + digitos + "</" + APrefixo + nome;
}

std::string TVORuNFSeProvider::GerarTagInscMunicipal(const std::string& AInscMun, const std::string& APrefixo) {
  // An empty registration writes no tag. Otherwise the value is written exactly as passed, with no
  // digit filtering.
  if (AInscMun.empty()) return {};
  return "<" + APrefixo + "InscricaoMunicipal>" + AInscMun + "</" + APrefixo + "InscricaoMunicipal>";
}

}  // namespace nfse
