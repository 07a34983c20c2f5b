// The ABRASF 2 operations that work on what the issuer sent: the issue of
// RPS, the batch consult, the consult by RPS, the cancellation and the
// substitution.
#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

using dfe::TVORuXmlNode;
using mensagem::Elemento;
using mensagem::Escapar;
using mensagem::Filho;
using mensagem::Texto;

// ---- Issue ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv2::PrepararEmitir(TNFSeEmiteResponse& Response) { PrepararLoteRps(Response); }

// Builds the issue request around the RPS XML already in P.Xml. Outside the batch modes, the XML
// is only wrapped in the send tag. In batch modes it goes into LoteRps together with the lot
// number, the issuer's identification and a count.
void TVORuNFSeProviderABRASFv2::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& P) {
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  // Asynchronous batch, synchronous batch and test are the modes that send a LoteRps; every other
  // mode sends the RPS directly.
  const bool lote = Response.ModoEnvio == TmodoEnvio::meLoteAssincrono ||
                    Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meTeste;
  if (!lote) {
    Response.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + p + P.TagEnvio + ">";
    return;
  }
  std::string emissor = Elemento(p2 + "CpfCnpj", GerarTagCpfCnpj(emitente.CNPJ, p2)) +
                        GerarTagInscMunicipal(Escapar(emitente.InscMun), p2);
  // With GerarPrestadorLoteRps set, CpfCnpj and InscricaoMunicipal are nested in Prestador;
  // otherwise they sit directly in LoteRps.
  if (ConfigMsgDados().GerarPrestadorLoteRps) emissor = Elemento(p2 + "Prestador", emissor);
  // NameSpace2, IdAttr and Versao are appended inside the LoteRps open tag as given, so each must
  // begin with its own blank. QuantidadeRps is the number of notes in the owner's collection.
  Response.ArquivoEnvio =
      "<" + p + P.TagEnvio + P.NameSpace + "><" + p + "LoteRps" + P.NameSpace2 + P.IdAttr + P.Versao + ">" +
      Elemento(p2 + "NumeroLote", Escapar(Response.NumeroLote)) + emissor +
      Elemento(p2 + "QuantidadeRps", std::to_string(Owner().NotasFiscais().Count())) +
      Elemento(p2 + "ListaRps", P.Xml) + "</" + p + "LoteRps></" + p + P.TagEnvio + ">";
}

// Date and protocol are read in every mode. Notes are read from the reply only in synchronous
// batch and unit modes.
void TVORuNFSeProviderABRASFv2::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    Response.Data = dfe::ObterConteudoDoNo(Filho(raiz, "DataRecebimento"), FpFormatoDataRecebimento).AsDateTime();
    Response.Protocolo = Texto(raiz, "Protocolo");
    if (Response.ModoEnvio != TmodoEnvio::meLoteSincrono && Response.ModoEnvio != TmodoEnvio::meUnitario) return;
    const auto comps = CompsDaLista(raiz, Response, false);
    // Positions count from 1: the first CompNfse is passed to NotaDoNfse as position 1.
    int posicao = 0;
    for (TVORuXmlNode* comp : comps) {
      TVORuXmlNode* nfse = NfseEmitida(comp);
      // Set inside the callback so that a failed LerComp also stops the outer loop; the remaining
      // comps are not read.
      bool parar = false;
      LerNotaDoRetorno(Response, NotaDoNfse(nfse, ++posicao), [&] {
        TLeituraComp l;
        if (!LerComp(nfse, l, FpEmissaoSoComDeclaracao)) {
          parar = true;
          return;
        }
        Response.NumeroNota = l.Numero;
        Response.CodigoVerificacao = l.Codigo;
        Response.Data = l.Emissao;
        // Each note read adds one summary, holding the note and RPS numbers and, when a note is
        // found, its file name.
        TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
        resumo.NumeroNota = Response.NumeroNota;
        resumo.CodigoVerificacao = Response.CodigoVerificacao;
        resumo.NumeroRps = l.NumeroRps;
        resumo.SerieRps = l.SerieRps;
        // The note is found by RPS number and given the comp's XML; when no note matches, the
        // summary has no file name.
        if (TNotaFiscal* nota = CarregarNotaDoRps(l.NumeroRps, comp->OuterXml(), l.Numero))
          resumo.NomeArq = nota->NomeArq;
      });
      if (parar) return;
    }
  });
}

// ---- Batch consult and consult by RPS -------------------------------------------------------------------

std::string TVORuNFSeProviderABRASFv2::Prestador(const std::string& P, const std::string& P2) {
  // P prefixes the Prestador element and P2 the elements inside it; the municipal registration is
  // escaped.
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  return Elemento(P + "Prestador", Elemento(P2 + "CpfCnpj", GerarTagCpfCnpj(emitente.CNPJ, P2)) +
                                       GerarTagInscMunicipal(Escapar(emitente.InscMun), P2));
}

void TVORuNFSeProviderABRASFv2::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // Without a protocol, only error X101 is recorded and no message is built.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  TNFSeParamsResponse p;
  // Fresh parameters, filled from the ConsultarLote element settings before the message is built.
  PrepararNameSpaces(ConfigMsgDados().ConsultarLote, p);
  GerarMsgDadosConsultaLoteRps(Response, p);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response,
                                                             TNFSeParamsResponse& P) {
  // Prestador comes before Protocolo. NumeroLote is added after it only when UsarNumLoteConsLote
  // is set.
  std::string corpo = Prestador(P.Prefixo, P.Prefixo2) + Elemento(P.Prefixo + "Protocolo", Escapar(Response.Protocolo));
  if (ConfigMsgDados().UsarNumLoteConsLote) corpo += Elemento(P.Prefixo + "NumeroLote", Escapar(Response.NumeroLote));
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + corpo + "</" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderABRASFv2::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // "3" stays when the callback never runs. Otherwise it is replaced by Situacao, or by
  // SituacaoLoteRps when Situacao is empty. ProcessarListaComp decides when its callback sets "4".
  Response.Situacao = "3";
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    Response.Situacao = Texto(raiz, "Situacao");
    if (Response.Situacao.empty()) Response.Situacao = Texto(raiz, "SituacaoLoteRps");
    const auto comps = CompsDaLista(raiz, Response, false);
    ProcessarListaComp(comps, Response, true, [&] { Response.Situacao = "4"; });
  });
}

void TVORuNFSeProviderABRASFv2::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Without an RPS number, only error X102 is recorded.
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  TNFSeParamsResponse p;
  PrepararNameSpaces(ConfigMsgDados().ConsultarNFSeRps, p);
  GerarMsgDadosConsultaNFSeporRps(Response, p);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                                                TNFSeParamsResponse& P) {
  const std::string& p2 = P.Prefixo2;
  // Numero, Serie and Tipo are each escaped; an empty one is still written as an empty element.
  // Prestador follows IdentificacaoRps.
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" +
                          Elemento(P.Prefixo + "IdentificacaoRps", Elemento(p2 + "Numero", Escapar(Response.NumeroRps)) +
                                                                       Elemento(p2 + "Serie", Escapar(Response.SerieRps)) +
                                                                       Elemento(p2 + "Tipo", Escapar(Response.TipoRps))) +
                          Prestador(P.Prefixo, p2) + "</" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderABRASFv2::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    TVORuXmlNode* lista = Filho(raiz, "ListaNfse");
    // The comp is looked for under ListaNfse when it exists, otherwise directly under the root.
    TVORuXmlNode* comp = Filho(lista ? lista : raiz, "CompNfse");
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // Cancellation and substitution are read before Nfse is checked, so they are kept even when
    // X203 follows.
    LerCancelamento(comp, Response);
    LerSubstituicao(comp, Response);
    TVORuXmlNode* nfse = Filho(comp, "Nfse");
    if (!nfse) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TVORuXmlNode* inf = Filho(nfse, "InfNfse");
    // A missing InfNfse ends the reading without an error.
    if (!inf) return;
    Response.NumeroNota = Texto(inf, "Numero");
    Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
    Response.Data = dfe::ObterConteudoDoNo(Filho(inf, "DataEmissao"), FpFormatoDataEmissao).AsDateTime();
    // A note that matches neither number is a new one.
    GuardarCompNfse(comp, NotaDaNfseOuDoRps(Response.NumeroNota, Texto(IdentificacaoRpsDaNota(inf), "Numero")));
  });
}

// ---- Cancellation -----------------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv2::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Checks run in order, and the first failure records its code and stops: number X108,
  // cancellation code X109, then, when configured, series X112, reason X110 and verification code
  // X117.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (c.CodCancelamento.empty()) {
    Response.Erros.NovoCodigo("X109");
    return;
  }
  const TConfigMsgDados& m = ConfigMsgDados();
  TNFSeParamsResponse p;
  PrepararNameSpaces(m.CancelarNFSe, p);
  // Cleared because GerarMsgDadosCancelaNFSe writes its own root name, CancelarNfseEnvio.
  p.TagEnvio.clear();
  // With no prefix, a default xmlns is written; with a prefix, a prefixed one. When xmlns is
  // empty, the NameSpace2 from PrepararNameSpaces is kept.
  if (!m.CancelarNFSe.xmlns.empty())
    p.NameSpace2 = m.Prefixo.empty() ? " xmlns=\"" + m.CancelarNFSe.xmlns + "\""
                                     : " xmlns:" + m.Prefixo + "=\"" + m.CancelarNFSe.xmlns + "\"";
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // Only the digits of the CNPJ and the municipal registration go into the Id, along with the note
  // number.
  p.IdAttr = GerarIdCancelamento(util::Digitos(emitente.CNPJ), util::Digitos(emitente.InscMun), c.NumeroNFSe);
  const TConfigGeral& g = ConfigGeral();
  if (g.CancPreencherSerieNfse) {
    if (c.SerieNFSe.empty()) {
      Response.Erros.NovoCodigo("X112");
      return;
    }
    // Serie uses the inner prefix, while MotivoCancelamento and CodigoVerificacao use the outer
    // one. Each value is trimmed, then escaped.
    p.Serie = Elemento(p.Prefixo2 + "Serie", Escapar(platform::Trim(c.SerieNFSe)));
  }
  if (g.CancPreencherMotivo) {
    if (c.MotCancelamento.empty()) {
      Response.Erros.NovoCodigo("X110");
      return;
    }
    p.Motivo = Elemento(p.Prefixo + "MotivoCancelamento", Escapar(platform::Trim(c.MotCancelamento)));
  }
  if (g.CancPreencherCodVerificacao) {
    if (c.CodVerificacao.empty()) {
      Response.Erros.NovoCodigo("X117");
      return;
    }
    p.CodigoVerificacao = Elemento(p.Prefixo + "CodigoVerificacao", Escapar(platform::Trim(c.CodVerificacao)));
  }
  GerarMsgDadosCancelaNFSe(Response, p);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  const TInfCancelamento& c = Response.InfCancelamento;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  const std::string& p2 = P.Prefixo2;
  // Order: Numero, optional Serie, CpfCnpj, InscricaoMunicipal, CodigoMunicipio as a decimal
  // integer, optional CodigoVerificacao. Optional parts left empty add nothing.
  const std::string identificacao =
      Elemento(p2 + "Numero", Escapar(c.NumeroNFSe)) + P.Serie +
      Elemento(p2 + "CpfCnpj", GerarTagCpfCnpj(emitente.CNPJ, p2)) +
      GerarTagInscMunicipal(Escapar(emitente.InscMun), p2) +
      Elemento(p2 + "CodigoMunicipio", std::to_string(c.CodMunicipio)) + P.CodigoVerificacao;
  // IdAttr comes before NameSpace2 in the InfPedidoCancelamento tag, and the reason follows
  // CodigoCancelamento.
  Response.ArquivoEnvio = "<" + P.Prefixo + "CancelarNfseEnvio" + P.NameSpace + "><" + p2 + "Pedido><" + p2 +
                          "InfPedidoCancelamento" + P.IdAttr + P.NameSpace2 + ">" +
                          Elemento(p2 + "IdentificacaoNfse", identificacao) +
                          Elemento(p2 + "CodigoCancelamento", Escapar(c.CodCancelamento)) + P.Motivo + "</" + p2 +
                          "InfPedidoCancelamento></" + p2 + "Pedido></" + P.Prefixo + "CancelarNfseEnvio>";
}

void TVORuNFSeProviderABRASFv2::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    TRetCancelamento& ret = Response.RetCancelamento;
    // Two element names are accepted at each level. X209 is recorded when neither reply element
    // exists, X210 when NfseCancelamento is missing.
    TVORuXmlNode* r = Filho(raiz, "RetCancelamento");
    if (!r) r = Filho(raiz, "RetornoCancelamento");
    if (!r) {
      Response.Erros.NovoCodigo("X209");
      return;
    }
    LerMensagensRetorno(r, Response);
    TVORuXmlNode* x = Filho(r, "NfseCancelamento");
    if (!x) {
      Response.Erros.NovoCodigo("X210");
      return;
    }
    TVORuXmlNode* atual = Filho(x, "Confirmacao");
    if (!atual) atual = Filho(x, "ConfirmacaoCancelamento");
    // Without Confirmacao or ConfirmacaoCancelamento, NfseCancelamento itself is read as the
    // confirmation.
    if (!atual) atual = x;
    TVORuXmlNode* dataHora = Filho(atual, "DataHora");
    ret.DataHora = dfe::ObterConteudoDoNo(dataHora, FpFormatoDataHora).AsDateTime();
    TVORuXmlNode* pedido = Filho(atual, "Pedido");
    if (!pedido) pedido = Filho(atual, "PedidoCancelamento");
    // Without Pedido or PedidoCancelamento, InfPedidoCancelamento is looked for directly in the
    // confirmation.
    if (pedido) atual = pedido;
    TVORuXmlNode* inf = Filho(atual, "InfPedidoCancelamento");
    if (!inf) return;
    ret.Pedido.InfID.ID = dfe::ObterConteudoDoAtributo(inf->Attributes().GetItem(IdAttrAssinatura()));
    ret.Pedido.CodigoCancelamento = Texto(inf, "CodigoCancelamento");
    TVORuXmlNode* j = Filho(inf, "IdentificacaoNfse");
    if (!j) return;
    TIdentificacaoNfse& id = ret.Pedido.IdentificacaoNfse;
    id.Numero = Texto(j, "Numero");
    // Within CpfCnpj, Cnpj is tried first with Cpf as the fallback; without CpfCnpj, a direct Cnpj
    // child is read.
    if (TVORuXmlNode* cpfCnpj = Filho(j, "CpfCnpj")) {
      id.Cnpj = Texto(cpfCnpj, "Cnpj");
      if (id.Cnpj.empty()) id.Cnpj = Texto(cpfCnpj, "Cpf");
    } else {
      id.Cnpj = Texto(j, "Cnpj");
    }
    id.InscricaoMunicipal = Texto(j, "InscricaoMunicipal");
    id.CodigoMunicipio = Texto(j, "CodigoMunicipio");
    // Success needs a positive DataHora. Otherwise Sucesso and Situacao are cleared and no
    // cancellation file is saved.
    if (ret.DataHora <= 0) {
      ret.Sucesso.clear();
      ret.Situacao.clear();
      return;
    }
    ret.Sucesso = "Sim";
    ret.Situacao = "Cancelado";
    // The cancellation file: the request's Pedido and the reply's DataHora
    // under a root that declares the request's namespaces.
    dfe::TVORuXmlDocument envio;
    envio.LoadFromXml(Response.ArquivoEnvio);
    const std::string raizEnvio = dfe::RemoverPrimeiraInstrucao(Response.ArquivoEnvio);
    // Copies the request root's attributes. For example, in <CancelarNfseEnvio xmlns="a"> the
    // blank at index 18 comes before '>', giving ` xmlns="a"`; a root with no attributes gives an
    // empty string.
    const std::size_t fimNome = raizEnvio.find_first_of(" >");
    const std::size_t fimTag = raizEnvio.find('>');
    std::string atributos = fimNome < fimTag ? raizEnvio.substr(fimNome, fimTag - fimNome) : std::string();
    // A trailing "/" from a self-closing root is dropped so the copied attributes do not close the
    // new root.
    if (!atributos.empty() && atributos.back() == '/') atributos.pop_back();
    TVORuXmlNode* pedidoEnvio = Filho(envio.Root(), "Pedido");
    // The file is named by the request's Id plus "-procCancNFSe". A missing Pedido or DataHora
    // contributes nothing to it.
    SalvarXmlCancelamento(ret.Pedido.InfID.ID + "-procCancNFSe",
                          "<Cancelamento" + atributos + ">" + (pedidoEnvio ? pedidoEnvio->OuterXml() : std::string()) +
                              (dataHora ? dataHora->OuterXml() : std::string()) + "</Cancelamento>");
  });
}

// ---- Substitution -----------------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv2::PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  PrepararSubstituicaoRps(Response);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response,
                                                           TNFSeParamsResponse& P) {
  // PedCanc comes before the new RPS XML inside SubstituicaoNfse, which carries IdAttr.
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + "><" + P.Prefixo + "SubstituicaoNfse" +
                          P.IdAttr + ">" + Response.PedCanc + P.Xml + "</" + P.Prefixo + "SubstituicaoNfse></" +
                          P.Prefixo + P.TagEnvio + ">";
}

// Returns the trimmed note number and stores the comp against the note found by that number. No
// comp records X203 and returns empty; no Numero returns empty with no error.
std::string TVORuNFSeProviderABRASFv2::NotaDaSubstituicao(TVORuXmlNode* ANode, TNFSeSubstituiNFSeResponse& Response) {
  TVORuXmlNode* comp = Filho(ANode, "CompNfse");
  if (!comp) {
    Response.Erros.NovoCodigo("X203");
    return {};
  }
  // The chain is safe over missing levels because Filho returns nullptr for a null node.
  TVORuXmlNode* numero = Filho(Filho(Filho(comp, "Nfse"), "InfNfse"), "Numero");
  if (!numero) return {};
  const std::string n = platform::Trim(numero->Content());
  GuardarCompNfse(comp, Owner().NotasFiscais().FindByNFSe(n));
  return n;
}

void TVORuNFSeProviderABRASFv2::TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    // Checks run in order: X205 without RetSubstituicao, X206 without NfseSubstituida, X203
    // without its comp, X207 without NfseSubstituidora.
    TVORuXmlNode* r = Filho(raiz, "RetSubstituicao");
    if (!r) {
      Response.Erros.NovoCodigo("X205");
      return;
    }
    LerMensagensRetorno(r, Response);
    TVORuXmlNode* s = Filho(r, "NfseSubstituida");
    if (!s) {
      Response.Erros.NovoCodigo("X206");
      return;
    }
    Response.NumNotaSubstituida = NotaDaSubstituicao(s, Response);
    TVORuXmlNode* comp = Filho(s, "CompNfse");
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TVORuXmlNode* inf = Filho(Filho(comp, "Nfse"), "InfNfse");
    // CodigoVerificacao and Data come from the replaced note. A missing InfNfse there ends the
    // reading before the replacing note is read.
    if (!inf) return;
    Response.CodigoVerificacao = Texto(inf, "CodigoVerificacao");
    Response.Data = dfe::ObterConteudoDoNo(Filho(inf, "DataEmissao"), FpFormatoDataEmissao).AsDateTime();
    TVORuXmlNode* t = Filho(r, "NfseSubstituidora");
    if (!t) {
      Response.Erros.NovoCodigo("X207");
      return;
    }
    Response.NumNotaSubstituidora = NotaDaSubstituicao(t, Response);
  });
}

}  // namespace nfse
