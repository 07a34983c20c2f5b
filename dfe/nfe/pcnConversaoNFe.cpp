/*
 * Holds the NF-e code tables and the converters built on them. Each converter passes its value or
 * text to a generic table lookup, so the order and contents of the rows decide every result. Event
 * types, author types, models, versions, authorization and failure reasons are (enum, code) rows.
 * Layouts add a service name and a schema, and schema names are listed by enum ordinal. The
 * event-type reader is also registered under the key NFe, both when the program loads and in each
 * component constructor.
 */
#include "dfe/nfe/pcnConversaoNFe.h"

#include <array>

#include "dfe/nfe/TabelaLayOut.h"

namespace dfe::nfe {

namespace {

// A code table: rows that each pair an enum value with its text code.
template <typename E, std::size_t N>
using Tabela = std::array<TCodigoEnum<E>, N>;

using TA = TpcnTipoAutor;
constexpr Tabela<TA, 6> kTipoAutor{{{TA::taEmpresaEmitente, "1"},
                                    {TA::taEmpresaDestinataria, "2"},
                                    {TA::taEmpresa, "3"},
                                    {TA::taFisco, "5"},
                                    {TA::taRFB, "6"},
                                    {TA::taOutros, "9"}}};

using EV = TpcnTpEvento;
// Rows are not in code order. Under the lookup rules stated with the layout table, an unknown code
// gives the first row, teNaoMapeado, so that row must stay first.
constexpr Tabela<EV, 36> kTpEventoNFe{{{EV::teNaoMapeado, "-99999"},
                                       {EV::teCCe, "110110"},
                                       {EV::teCancelamento, "110111"},
                                       {EV::teCancSubst, "110112"},
                                       {EV::teEPECNFe, "110140"},
                                       {EV::tePedProrrog1, "111500"},
                                       {EV::tePedProrrog2, "111501"},
                                       {EV::teCanPedProrrog1, "111502"},
                                       {EV::teCanPedProrrog2, "111503"},
                                       {EV::teManifDestConfirmacao, "210200"},
                                       {EV::teManifDestCiencia, "210210"},
                                       {EV::teManifDestDesconhecimento, "210220"},
                                       {EV::teManifDestOperNaoRealizada, "210240"},
                                       {EV::teRegistroCTe, "610600"},
                                       {EV::teMDFeAutorizadoComCTe, "610614"},
                                       {EV::teAverbacaoExportacao, "790700"},
                                       {EV::teVistoriaSuframa, "990900"},
                                       {EV::teConfInternalizacao, "990910"},
                                       {EV::teComprEntrega, "110180"},
                                       {EV::teRegPasAutMDFeComCte, "610554"},
                                       {EV::teRegPasNfeProMDFe, "610510"},
                                       {EV::teCancelamentoMDFeAutComCTe, "610615"},
                                       {EV::teMDFeAutorizado, "610610"},
                                       {EV::teComprEntregaNFe, "110130"},
                                       {EV::teCancComprEntregaNFe, "110131"},
                                       {EV::teAtorInteressadoNFe, "110150"},
                                       {EV::teComprEntregaCTe, "610130"},
                                       {EV::teCancComprEntregaCTe, "610131"},
                                       {EV::teCTeCancelado, "610601"},
                                       {EV::teInsucessoEntregaNFe, "110192"},
                                       {EV::teCancInsucessoEntregaNFe, "110193"},
                                       {EV::teRegPasNfeProMDFeCte, "610514"},
                                       {EV::teRegistroPassagemNFe, "610500"},
                                       {EV::teConcFinanceira, "110750"},
                                       {EV::teCancConcFinanceira, "110751"},
                                       {EV::teRegistroPassagemMDFe, "510630"}}};

using L = TLayOut;
using S = TSchemaNFe;
// Three layouts share RecepcaoEvento and three share the empty name. Since the last match wins,
// NomeServicoToLayOut gives LayNFeEventoAN and LayURLConsultaNFCe for those names. The URL layouts
// map to schErro.
constexpr std::array<nfe::TLinhaLayOut<L, S>, 20> kLayOut{{{L::LayNfeRecepcao, "NfeRecepcao", S::schNfe},
                                                {L::LayNfeRetRecepcao, "NfeRetRecepcao", S::schconsReciNFe},
                                                {L::LayNfeCancelamento, "NfeCancelamento", S::schcancNFe},
                                                {L::LayNfeInutilizacao, "NfeInutilizacao", S::schInutNFe},
                                                {L::LayNfeConsulta, "NfeConsultaProtocolo", S::schconsSitNFe},
                                                {L::LayNfeStatusServico, "NfeStatusServico", S::schconsStatServ},
                                                {L::LayNfeCadastro, "NfeConsultaCadastro", S::schconsCad},
                                                {L::LayNFeCCe, "RecepcaoEvento", S::schenvEvento},
                                                {L::LayNFeEvento, "RecepcaoEvento", S::schenvEvento},
                                                {L::LayNFeEventoAN, "RecepcaoEvento", S::schenvEvento},
                                                {L::LayNFeConsNFeDest, "NfeConsultaDest", S::schconsNFeDest},
                                                {L::LayNFeDownloadNFe, "NfeDownloadNF", S::schdownloadNFe},
                                                {L::LayNfeAutorizacao, "NfeAutorizacao", S::schNfe},
                                                {L::LayNfeRetAutorizacao, "NfeRetAutorizacao", S::schretEnviNFe},
                                                {L::LayAdministrarCSCNFCe, "AdministrarCSCNFCe", S::schadmCscNFCe},
                                                {L::LayDistDFeInt, "NFeDistribuicaoDFe", S::schdistDFeInt},
                                                {L::LayNFCeEPEC, "EventoEPEC", S::scheventoEPEC},
                                                {L::LayNFeURLQRCode, "", S::schErro},
                                                {L::LayURLConsultaNFe, "", S::schErro},
                                                {L::LayURLConsultaNFCe, "", S::schErro}}};

// Read by position: entry i names the TSchemaNFe with ordinal i, so the list must follow the
// enum's declaration order.
constexpr std::array<std::string_view, 35> kNomeSchema{
    "Erro", "Nfe", "cancNFe", "InutNFe", "EnvCCe", "EnvEventoCancNFe", "EnvConfRecebto", "EnvEPEC",
    "consReciNFe", "consSitNFe", "consStatServ", "consCad", "envEvento", "consNFeDest", "downloadNFe",
    "retEnviNFe", "admCscNFCe", "distDFeInt", "eventoEPEC", "CancSubst", "PedProrrog1", "PedProrrog2",
    "CanPedProrrog1", "CanPedProrrog2", "ManifDestConfirmacao", "ManifDestCiencia",
    "ManifDestDesconhecimento", "ManifDestOperNaoRealizada", "CompEntrega", "CancCompEntrega",
    "AtorInteressadoNFe", "InsucessoEntregaNFe", "CancInsucessoEntregaNFe", "ConcFinanceira",
    "CancConcFinanceira"};

// Each event schema name is "e" followed by its event code from kTpEventoNFe. For example,
// schEnvCCe and teCCe both use 110110.
constexpr Tabela<S, 19> kSchemaEvento{{{S::schEnvCCe, "e110110"},
                                       {S::schcancNFe, "e110111"},
                                       {S::schCancSubst, "e110112"},
                                       {S::schEnvEPEC, "e110140"},
                                       {S::schPedProrrog1, "e111500"},
                                       {S::schPedProrrog2, "e111501"},
                                       {S::schCanPedProrrog1, "e111502"},
                                       {S::schCanPedProrrog2, "e111503"},
                                       {S::schManifDestConfirmacao, "e210200"},
                                       {S::schManifDestCiencia, "e210210"},
                                       {S::schManifDestDesconhecimento, "e210220"},
                                       {S::schManifDestOperNaoRealizada, "e210240"},
                                       {S::schCompEntrega, "e110130"},
                                       {S::schCancCompEntrega, "e110131"},
                                       {S::schAtorInteressadoNFe, "e110150"},
                                       {S::schInsucessoEntregaNFe, "e110192"},
                                       {S::schCancInsucessoEntregaNFe, "e110193"},
                                       {S::schConcFinanceira, "e110750"},
                                       {S::schCancConcFinanceira, "e110751"}}};

// Gives the numeric model code. The short name from ModeloDFToSigla does not read this table.
constexpr Tabela<TpcnModeloDF, 2> kModeloDF{{{TpcnModeloDF::moNFe, "55"}, {TpcnModeloDF::moNFCe, "65"}}};

using V = TpcnVersaoDF;
constexpr Tabela<V, 4> kVersaoDF{{{V::ve200, "2.00"}, {V::ve300, "3.00"}, {V::ve310, "3.10"}, {V::ve400, "4.00"}}};
// Must list the same versions as kVersaoDF in the enum's ordinal order, because VersaoDFToNumero
// indexes it directly.
constexpr std::array<double, 4> kVersaoDFNumero{2.00, 3.00, 3.10, 4.00};

// An empty text matches the row of taNaoInformar.
constexpr Tabela<TAutorizacao, 3> kAutorizacao{{{TAutorizacao::taNaoPermite, "0"},
                                                {TAutorizacao::taPermite, "1"},
                                                {TAutorizacao::taNaoInformar, ""}}};

using M = TtpMotivo;
constexpr Tabela<M, 4> kMotivo{
    {{M::tmNaoEncontrado, "1"}, {M::tmRecusa, "2"}, {M::tmInexistente, "3"}, {M::tmOutro, "4"}}};

// The layout table seen as (layout, service name) rows.
// Registration while the program loads.
[[maybe_unused]] const bool kRegistrado = (RegistrarConversoresNFe(), true);

}  // namespace

std::string TipoAutorToTexto(TpcnTipoAutor valor) { return TextoPorEnumerado(valor, kTipoAutor); }
// LerDetalhe reads tpAutor through this and does not look at ok.
TpcnTipoAutor TextoToTipoAutor(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTipoAutor); }

TpcnTpEvento TextoToTpEventoNFe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTpEventoNFe); }

// Returns an empty name for the three URL layouts.
std::string LayOutToNomeServico(TLayOut valor) { return nfe::LayOutParaNomeServico(valor, kLayOut); }
TLayOut NomeServicoToLayOut(bool& ok, std::string_view s) { return nfe::NomeServicoParaLayOut(ok, s, kLayOut); }

// Layouts absent from kLayOut give schErro. Each layout present has a single row, so the
// last-match loop returns that row's schema.
TSchemaNFe LayOutToSchemaNFe(TLayOut valor) {
  return nfe::LayOutParaSchema(valor, kLayOut, S::schErro);
}

std::string SchemaNFeToTexto(TSchemaNFe valor) { return TextoPorIndice(valor, std::span(kNomeSchema)); }
// Only the 19 event schemas have rows. For example, schEnvEPEC yields e110140.
std::string SchemaEventoNFeToTexto(TSchemaNFe valor) { return TextoPorEnumerado(valor, kSchemaEvento); }

std::string ModeloDFToTexto(TpcnModeloDF valor) { return TextoPorEnumerado(valor, kModeloDF); }
TpcnModeloDF TextoToModeloDF(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kModeloDF); }
// Any model other than moNFCe, including values outside the table, yields NFe.
std::string ModeloDFToSigla(TpcnModeloDF valor) { return valor == TpcnModeloDF::moNFCe ? "NFCe" : "NFe"; }

TpcnVersaoDF TextoToVersaoDF(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kVersaoDF); }
std::string VersaoDFToTexto(TpcnVersaoDF valor) { return TextoPorEnumerado(valor, kVersaoDF); }
double VersaoDFToNumero(TpcnVersaoDF valor) {
  // The cast follows the enum's ordinal, so ordinal 2 gives 3.10. Any ordinal of 4 or more gives
  // 0.0, and so does a negative one, which wraps to a huge size_t.
  const auto i = static_cast<std::size_t>(valor);
  return i < kVersaoDFNumero.size() ? kVersaoDFNumero[i] : 0.0;
}

std::string AutorizacaoToTexto(TAutorizacao valor) { return TextoPorEnumerado(valor, kAutorizacao); }
// An empty tpAutorizacao text reads as taNaoInformar.
TAutorizacao TextoToAutorizacao(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kAutorizacao); }
std::string MotivoInsucessoToTexto(TtpMotivo valor) { return TextoPorEnumerado(valor, kMotivo); }
TtpMotivo TextoToMotivoInsucesso(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kMotivo); }

// Hands the NF-e event-code reader to RegistrarConversorTpEvento under the key NFe. It is called
// by the kRegistrado initializer and by each TVORuNFe constructor.
void RegistrarConversoresNFe() { RegistrarConversorTpEvento(TextoToTpEventoNFe, "NFe"); }

}  // namespace dfe::nfe
