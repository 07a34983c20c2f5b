#include "nfse/framework/ProvedorProprio.h"

#include "dfe/core/DeclaracaoXml.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

void TVORuNFSeProviderProprio::Configuracao() {
  TVORuNFSeProvider::Configuracao();
  ConfigGeral().Layout = TLayout::loProprio;
}

// ---- Consult dispatch ------------------------------------------------------------------------------

void TVORuNFSeProviderProprio::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo:
      Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
      PrepararConsultaNFSePorFaixa(Response);
      return;
    case TtpConsulta::tcServicoPrestado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararConsultaNFSeServicoPrestado(Response);
      return;
    case TtpConsulta::tcServicoTomado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararConsultaNFSeServicoTomado(Response);
      return;
    case TtpConsulta::tcPorChave:
      Response.Metodo = TMetodo::tmConsultarNFSePorChave;
      PrepararConsultaNFSePorChave(Response);
      return;
    case TtpConsulta::tcPorNumero:
      Response.Metodo = TMetodo::tmConsultarNFSe;
      PrepararConsultaNFSePorNumero(Response);
      return;
    case TtpConsulta::tcPorCodigoVerificacao:
      Response.Metodo = TMetodo::tmConsultarNFSe;
      Response.Erros.NovoCodigo("X001");
      return;
  }
}

void TVORuNFSeProviderProprio::AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorNumero:
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo:
    case TtpConsulta::tcServicoPrestado:
    case TtpConsulta::tcServicoTomado:
      TVORuNFSeProvider::AssinarConsultaNFSe(Response);
      return;
    case TtpConsulta::tcPorChave:
      AssinarConsultaNFSePorChave(Response);
      return;
    case TtpConsulta::tcPorCodigoVerificacao:
      Response.Erros.NovoCodigo("X001");
      return;
  }
}

void TVORuNFSeProviderProprio::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorNumero: TratarRetornoConsultaNFSePorNumero(Response); return;
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo: TratarRetornoConsultaNFSePorFaixa(Response); return;
    case TtpConsulta::tcServicoPrestado: TratarRetornoConsultaNFSeServicoPrestado(Response); return;
    case TtpConsulta::tcServicoTomado: TratarRetornoConsultaNFSeServicoTomado(Response); return;
    case TtpConsulta::tcPorChave: TratarRetornoConsultaNFSePorChave(Response); return;
    case TtpConsulta::tcPorCodigoVerificacao: return;
  }
}

void TVORuNFSeProviderProprio::AssinarConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) {
  AssinarMensagem(Response, ConfigAssinar().ConsultarNFSePorChave, ConfigMsgDados().ConsultarNFSePorChave);
}

#define NFSE_GRUPO_CONSULTA(Tipo)                                                                                 \
  void TVORuNFSeProviderProprio::PrepararConsultaNFSe##Tipo(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }   \
  void TVORuNFSeProviderProprio::GerarMsgDadosConsultaNFSe##Tipo(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) { \
  }                                                                                                               \
  void TVORuNFSeProviderProprio::TratarRetornoConsultaNFSe##Tipo(TNFSeConsultaNFSeResponse&) {}
NFSE_GRUPO_CONSULTA(PorChave)
NFSE_GRUPO_CONSULTA(PorNumero)
NFSE_GRUPO_CONSULTA(PorFaixa)
NFSE_GRUPO_CONSULTA(ServicoPrestado)
NFSE_GRUPO_CONSULTA(ServicoTomado)
#undef NFSE_GRUPO_CONSULTA

// ---- Message steps this base refuses ----------------------------------------------------------------

void TVORuNFSeProviderProprio::GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosGerarToken(TNFSeGerarTokenResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosEnviarEvento(TNFSeEnviarEventoResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarEvento(TNFSeConsultarEventoResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarDFe(TNFSeConsultarDFeResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarParam(TNFSeConsultarParamResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarSeqRps(TNFSeConsultarSeqRpsResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}

void TVORuNFSeProviderProprio::LerMensagensRetorno(dfe::TVORuXmlNode*, TNFSeWebserviceResponse&, const std::string&,
                                                   const std::string&) {}

std::string TVORuNFSeProviderProprio::AjustarQuebraDeLinha(const std::string& AXml,
                                                           const std::string& AQuebraDeLinha) {
  if (platform::Trim(AXml).empty()) return AXml;
  std::string texto = platform::ReplaceAll(platform::ReplaceAll(AXml, "\r\n", "\n"), "\r", "\n");
  if (AQuebraDeLinha != "\n") texto = platform::ReplaceAll(texto, "\n", AQuebraDeLinha);
  return texto;
}

// ---- Batches ------------------------------------------------------------------------------------------

TVORuNFSeProviderProprio::TNameSpacesLote TVORuNFSeProviderProprio::NameSpacesDoLote(const TDocElement& AElemento,
                                                                                     const TDocElement& AComparado) {
  const TConfigMsgDados& m = ConfigMsgDados();
  TNameSpacesLote ns;
  if (!AElemento.xmlns.empty()) {
    if (!m.Prefixo.empty()) {
      ns.NameSpace = " xmlns:" + m.Prefixo + "=\"" + AElemento.xmlns + "\"";
      ns.Prefixo = m.Prefixo + ":";
    } else {
      ns.NameSpace = " xmlns=\"" + AElemento.xmlns + "\"";
    }
  }
  if (!m.XmlRps.xmlns.empty()) {
    if (m.XmlRps.xmlns != AComparado.xmlns && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
      if (!m.PrefixoTS.empty()) {
        ns.NameSpace += " xmlns:" + m.PrefixoTS + "=\"" + m.XmlRps.xmlns + "\"";
        ns.Prefixo2 = m.PrefixoTS + ":";
      } else {
        ns.NameSpace += " xmlns=\"" + m.XmlRps.xmlns + "\"";
      }
    } else if (m.XmlRps.xmlns == AComparado.xmlns && !m.PrefixoTS.empty()) {
      ns.Prefixo2 = m.PrefixoTS + ":";
    }
  }
  return ns;
}

std::string TVORuNFSeProviderProprio::FragmentoRps(TNotaFiscal& ANota, bool AAssinar, const std::string& APrefixo2,
                                                   const std::string& AIdAttr) {
  ANota.GerarXML();
  if (!dfe::XmlDeclaraUTF8(ANota.XmlRps))
    ANota.XmlRps = std::string(dfe::kDeclaracaoUTF8) + dfe::RemoverPrimeiraInstrucao(ANota.XmlRps);
  ANota.XmlRps = AjustarQuebraDeLinha(ANota.XmlRps, "");
  if (AAssinar) {
    const TDocElement& rps = ConfigMsgDados().XmlRps;
    const std::string idSig = GerarIdAssinatura(ANota.XmlRps, rps.DocElemento, AIdAttr);
    ANota.XmlRps = Owner().SSL().Assinar(ANota.XmlRps, APrefixo2 + rps.DocElemento, rps.InfElemento, {}, {}, {},
                                         AIdAttr, idSig);
  }
  SalvarXmlRps(ANota);
  return AjustarTagRps(dfe::RemoverPrimeiraInstrucao(ANota.XmlRps));
}

void TVORuNFSeProviderProprio::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int n = notas.Count();
  if (Response.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  if (n < 1) Response.Erros.NovoCodigo("X002");
  if (Response.MaxRps < n) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(Response.MaxRps, n);
  }
  if (n < Response.MinRps && Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X005";
    e.Descricao = TextoRpsAbaixoDoMinimo(Response.MinRps, n);
  }
  if (Response.Erros.Count() > 0) return;

  for (int i = 0; i < n; ++i)
    if (notas.Items(i).NFSe().NumeroLote.empty()) notas.Items(i).NFSe().NumeroLote = Response.NumeroLote;

  const TConfigMsgDados& m = ConfigMsgDados();
  const TDocElement& elemento = Response.ModoEnvio == TmodoEnvio::meLoteSincrono ? m.LoteRpsSincrono
                                : Response.ModoEnvio == TmodoEnvio::meUnitario   ? m.GerarNFSe
                                                                                 : m.LoteRps;
  // The RPS namespace is compared with the batch's whatever the mode.
  const TNameSpacesLote ns = NameSpacesDoLote(elemento, m.LoteRps);
  const std::string idAttr = IdAttrAssinatura();
  const TConfigAssinar& a = ConfigAssinar();
  const bool modoLote = Response.ModoEnvio == TmodoEnvio::meLoteAssincrono ||
                        Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meTeste;
  const bool assinar = (a.Rps && modoLote) || (a.RpsGerarNFSe && Response.ModoEnvio == TmodoEnvio::meUnitario);

  std::string lote;
  for (int i = 0; i < n; ++i) lote += FragmentoRps(notas.Items(i), assinar, ns.Prefixo2, idAttr);

  TNFSeParamsResponse params;
  params.Clear();
  params.Xml = AjustarQuebraDeLinha(lote, "");
  params.TagEnvio = elemento.DocElemento;
  params.Prefixo = ns.Prefixo;
  params.Prefixo2 = ns.Prefixo2;
  params.NameSpace = ns.NameSpace;
  params.NameSpace2 = m.GerarNSLoteRps ? ns.NameSpace : std::string();
  params.IdAttr = GerarIdLote(Response.NumeroLote);
  const TConfigWebServices& ws = ConfigWebServices();
  if (!ws.AtribVerLote.empty()) params.Versao = " " + ws.AtribVerLote + "=\"" + ws.VersaoDados + "\"";
  GerarMsgDadosEmitir(Response, params);
}

void TVORuNFSeProviderProprio::PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  if (Response.PedCanc.empty()) {
    Response.Erros.NovoCodigo("X107");
    return;
  }
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int n = notas.Count();
  if (n <= 0) Response.Erros.NovoCodigo("X002");
  if (n > 1) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(1, n);
  }
  if (Response.Erros.Count() > 0) return;

  const TConfigMsgDados& m = ConfigMsgDados();
  const TNameSpacesLote ns = NameSpacesDoLote(m.SubstituirNFSe, m.SubstituirNFSe);
  TNotaFiscal& nota = notas.Items(0);
  const std::string xml = FragmentoRps(nota, ConfigAssinar().RpsSubstituirNFSe, ns.Prefixo2, IdAttrAssinatura());

  TNFSeParamsResponse params;
  params.Clear();
  params.Xml = xml;
  params.TagEnvio = m.SubstituirNFSe.DocElemento;
  params.Prefixo = ns.Prefixo;
  params.Prefixo2 = ns.Prefixo2;
  params.NameSpace = ns.NameSpace;
  const std::string& identificador = ConfigGeral().Identificador;
  if (!identificador.empty()) {
    params.IdAttr = " " + identificador + "=\"Sub_" + util::Digitos(nota.NFSe().IdentificacaoRps.Numero) + "\"";
  }
  GerarMsgDadosSubstituiNFSe(Response, params);
}

}  // namespace nfse
