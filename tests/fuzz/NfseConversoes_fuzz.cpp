// The NFS-e code conversions fed with text from a reply (the module's
// functions, the national standard's and a provider's defaults). Nothing
// raises; a text a conversion accepts gives a value whose text is accepted
// again as the same value; a country code read from text maps back.
#include <charconv>
#include <string>

#include "Alvo.h"
#include "platform/Errors.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/ConversaoPadraoNacional.h"
#include "nfse/framework/ConversoesProvedor.h"
#include "nfse/framework/Paises.h"

namespace {

using namespace nfse;

// Reads s with the parser; a refused text ends the check, while an accepted one is written back to
// text, and that text must parse again as the same value. Only the value must survive, not the
// spelling, so an accepted s that is written differently still passes.
template <class ParaTexto, class DeTexto>
void IdaEVolta(std::string_view s, const char* nome, ParaTexto paraTexto, DeTexto deTexto) {
  bool ok = false;
  const auto v = deTexto(ok, s);
  if (!ok) return;
  const std::string texto = paraTexto(v);
  bool ok2 = false;
  const auto v2 = deTexto(ok2, texto);
  EXIGIR(ok2 && v2 == v, std::string(nome) + ": o texto do valor lido [" + texto + "] não volta ao valor");
}

// Needs a variable s in scope. The parser's name is turned into a string to label the failure
// message. Each function is wrapped in a lambda so it can be passed to IdaEVolta as an argument.
#define IDA_E_VOLTA(ParaTexto, DeTexto) \
  IdaEVolta(s, #DeTexto, [](auto v) { return ParaTexto(v); }, [](bool& ok, std::string_view t) { return DeTexto(ok, t); })
// Captures p by reference, so a converter named p must be in scope. Token pasting builds both
// method names from one name; for example, SimNao gives p.SimNaoToStr and p.StrToSimNao.
#define IDA_E_VOLTA_PROVEDOR(Nome)                                                      \
  IdaEVolta(s, "StrTo" #Nome, [&](auto v) { return p.Nome##ToStr(v); },                 \
            [&](bool& ok, std::string_view t) { return p.StrTo##Nome(ok, t); })

}  // namespace

ALVO_FUZZ(NfseConversoes) {
  const std::string_view s = dados;
  IDA_E_VOLTA(VersaoNFSeToTexto, TextoToVersaoNFSe);
  IDA_E_VOLTA(StatusNFSeToStr, StrToStatusNFSe);
  IDA_E_VOLTA(NaturezaOperacaoToStr, StrToNaturezaOperacao);
  IDA_E_VOLTA(TipoEmissaoToStr, StrToTipoEmissao);
  IDA_E_VOLTA(EmpreitadaGlobalToStr, StrToEmpreitadaGlobal);
  IDA_E_VOLTA(FreteToStr, StrToFrete);
  IDA_E_VOLTA(CanhotoToStr, StrToCanhoto);
  IDA_E_VOLTA(RegRecToStr, StrToRegRec);
  IDA_E_VOLTA(FrmRecToStr, StrToFrmRec);
  IDA_E_VOLTA(OperacaoToStr, StrToOperacao);
  IDA_E_VOLTA(UnidadeToStr, StrToUnidade);
  IDA_E_VOLTA(TipoLancamentoToStr, StrToTipoLancamento);
  IDA_E_VOLTA(LocalPrestacaoToStr, StrToLocalPrestacao);
  IDA_E_VOLTA(tpConsultaToStr, StrTotpConsulta);
  IDA_E_VOLTA(tpEmitToStr, StrTotpEmit);
  IDA_E_VOLTA(OptanteSNToStr, StrToOptanteSN);
  IDA_E_VOLTA(RegimeApuracaoSNToStr, StrToRegimeApuracaoSN);
  IDA_E_VOLTA(cMotivoToStr, StrTocMotivo);
  IDA_E_VOLTA(mdPrestacaoToStr, StrTomdPrestacao);
  IDA_E_VOLTA(vincPrestToStr, StrTovincPrest);
  IDA_E_VOLTA(mecAFComexPToStr, StrTomecAFComexP);
  IDA_E_VOLTA(mecAFComexTToStr, StrTomecAFComexT);
  IDA_E_VOLTA(MovTempBensToStr, StrToMovTempBens);
  IDA_E_VOLTA(categToStr, StrTocateg);
  IDA_E_VOLTA(objetoToStr, StrToobjeto);
  IDA_E_VOLTA(categVeicToStr, StrTocategVeic);
  IDA_E_VOLTA(rodagemToStr, StrTorodagem);
  IDA_E_VOLTA(tpDedRedToStr, StrTotpDedRed);
  IDA_E_VOLTA(tribISSQNToStr, StrTotribISSQN);
  IDA_E_VOLTA(tpImunidadeToStr, StrTotpImunidade);
  IDA_E_VOLTA(tpRetISSQNToStr, StrTotpRetISSQN);
  IDA_E_VOLTA(tpBMToStr, StrTotpBM);
  IDA_E_VOLTA(tpSuspToStr, StrTotpSusp);
  IDA_E_VOLTA(CSTToStr, StrToCST);
  IDA_E_VOLTA(tpRetPisCofinsToStr, StrTotpRetPisCofins);
  IDA_E_VOLTA(indTotTribToStr, StrToindTotTrib);
  IDA_E_VOLTA(NaoNIFToStr, StrToNaoNIF);
  IDA_E_VOLTA(tpEventoToStr, StrTotpEvento);
  // These parsers are only run to show they do not raise. Their results and the shared ok flag are
  // ignored, so no round trip is checked for them.
  bool ok = false;
  (void)StrTotpPeriodo(ok, s);
  (void)StrTotpRetorno(ok, s);
  (void)StrToambGer(ok, s);
  (void)StrTotpEmis(ok, s);
  (void)StrToprocEmi(ok, s);
  // These two refuse an unknown text by raising, as their callers expect.
  try {
    // These parsers take no ok flag and raise instead. An accepted text must come back as exactly
    // s, which is stricter than the value equality IdaEVolta checks.
    EXIGIR(indCompGovToStr(StrToindCompGov(s)) == s, "indCompGov que não volta");
  } catch (const EVORuException&) {
  }
  try {
    EXIGIR(modoPrestServToStr(StrTomodoPrestServ(s)) == s, "modoPrestServ que não volta");
  } catch (const EVORuException&) {
  }
  (void)NomeToProvedor(s);

  // One converter serves every check below.
  const TConversoesProvedorNFSe p;
  IDA_E_VOLTA_PROVEDOR(SituacaoLoteRps);
  IDA_E_VOLTA_PROVEDOR(SimNao);
  IDA_E_VOLTA_PROVEDOR(SimNaoOpc);
  IDA_E_VOLTA_PROVEDOR(RegimeEspecialTributacao);
  IDA_E_VOLTA_PROVEDOR(SituacaoTributaria);
  IDA_E_VOLTA_PROVEDOR(ResponsavelRetencao);
  IDA_E_VOLTA_PROVEDOR(TipoPessoa);
  IDA_E_VOLTA_PROVEDOR(ExigibilidadeISS);
  IDA_E_VOLTA_PROVEDOR(TipoRPS);
  IDA_E_VOLTA_PROVEDOR(SituacaoTrib);
  IDA_E_VOLTA_PROVEDOR(Tributacao);
  IDA_E_VOLTA_PROVEDOR(TipoDeducao);
  IDA_E_VOLTA_PROVEDOR(DeducaoPor);
  IDA_E_VOLTA_PROVEDOR(TipoTributacaoRPS);
  IDA_E_VOLTA_PROVEDOR(CondicaoPag);
  IDA_E_VOLTA_PROVEDOR(StatusRPS);

  // A nonzero code means the country abbreviation was recognised. Mapping that code back must give
  // s exactly, so an accepted abbreviation must have only one spelling.
  const int sigla = SiglaPaisToCodigoPais(s);
  if (sigla != 0) EXIGIR(CodigoPaisToSiglaPais(sigla) == s, "sigla de país que não volta");
  int numero = 0;
  // from_chars takes a decimal int with an optional minus and no spaces or plus sign. Requiring
  // fim at the end of s rejects trailing characters: "076" reads as 76, while "76x" and an empty s
  // skip this block.
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), numero);
  if (erro == std::errc() && fim == s.data() + s.size()) {
    // Zero means the ISO number is unknown. For a known number, the code it maps to must map back
    // to the same number, so "076" and "76" are checked alike.
    const int bacen = CodigoISOPaisToCodigoPais(numero);
    if (bacen != 0) EXIGIR(CodigoPaisToCodigoISOPais(bacen) == numero, "código ISO de país que não volta");
    (void)CodigoPaisToSiglaPais(numero);
  }
}
