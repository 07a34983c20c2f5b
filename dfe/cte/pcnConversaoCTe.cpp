/*
 * Holds the CT-e code tables as constexpr arrays and exposes one-line converters over them through
 * generic lookup helpers. Event codes, versions, models, takers, cash kinds and delivery-failure
 * motives map between enum values and their text codes. The layout table links each web-service
 * layout to its service name and schema. Schema names are found by position, so kNomeSchema must
 * follow TSchemaCTe's order. Loading the unit registers the event-code reader with the core.
 */
#include "dfe/cte/pcnConversaoCTe.h"

#include <array>

#include "dfe/nfe/TabelaLayOut.h"

namespace dfe::cte {

namespace {

// Each row pairs an enum value with its text code.
template <typename E, std::size_t N>
using Tabela = std::array<TCodigoEnum<E>, N>;

using EV = TpcnTpEvento;
// Example: "610110" reads as tePrestDesacordo. Event types without a row here, such as
// teRegistroPassagem, have no CT-e code in this table.
constexpr Tabela<EV, 14> kTpEventoCTe{{{EV::teNaoMapeado, "-99999"},
                                       {EV::teCCe, "110110"},
                                       {EV::teCancelamento, "110111"},
                                       {EV::teEPEC, "110113"},
                                       {EV::teMultiModal, "110160"},
                                       {EV::teGTV, "110170"},
                                       {EV::teComprEntrega, "110180"},
                                       {EV::teCancComprEntrega, "110181"},
                                       {EV::tePrestDesacordo, "610110"},
                                       {EV::teMDFeAutorizado2, "310610"},
                                       {EV::teMDFeCancelado2, "310611"},
                                       {EV::teCancPrestDesacordo, "610111"},
                                       {EV::teInsucessoEntregaCTe, "110190"},
                                       {EV::teCancInsucessoEntregaCTe, "110191"}}};

using L = TLayOutCTe;
using S = TSchemaCTe;
// One row per TLayOutCTe value, in enum order: layout, service name, schema. The two URL layouts
// have no service name and map to schErro. Both event layouts use schEventoCTe, and the
// synchronous reception shares schCTe with LayCTeRecepcao.
constexpr std::array<nfe::TLinhaLayOut<L, S>, 16> kLayOut{{{L::LayCTeRecepcao, "CTeRecepcao", S::schCTe},
                                                {L::LayCTeRetRecepcao, "CTeRetRecepcao", S::schconsReciCTe},
                                                {L::LayCTeCancelamento, "CTeCancelamento", S::schcancCTe},
                                                {L::LayCTeInutilizacao, "CTeInutilizacao", S::schInutCTe},
                                                {L::LayCTeConsulta, "CTeConsultaProtocolo", S::schconsSitCTe},
                                                {L::LayCTeStatusServico, "CTeStatusServico", S::schconsStatServCTe},
                                                {L::LayCTeCadastro, "CTeConsultaCadastro", S::schconsCad},
                                                {L::LayCTeEvento, "RecepcaoEvento", S::schEventoCTe},
                                                {L::LayCTeEventoAN, "RecepcaoEventoAN", S::schEventoCTe},
                                                {L::LayCTeDistDFeInt, "CTeDistribuicaoDFe", S::schdistDFeInt},
                                                {L::LayCTeRecepcaoOS, "CTeRecepcaoOS", S::schCTeOS},
                                                {L::LayCTeRecepcaoSinc, "CTeRecepcaoSinc", S::schCTe},
                                                {L::LayCTeRecepcaoGTVe, "CTeRecepcaoGTVe", S::schGTVe},
                                                {L::LayCTeURLQRCode, "", S::schErro},
                                                {L::LayURLConsultaCTe, "", S::schErro},
                                                {L::LayCTeRecepcaoSimp, "CTeRecepcaoSimp", S::schCTeSimp}}};

// Indexed by the TSchemaCTe value, so entry i names value i: schdistDFeInt is value 22 and gives
// "distDFeInt". Adding an enum value needs an entry at the same position and a larger array size.
constexpr std::array<std::string_view, 31> kNomeSchema{
    "Erro", "CTe", "CTeOS", "GTVe", "cancCTe", "InutCTe", "EventoCTe", "CTeSimp", "consReciCTe",
    "consSitCTe", "consStatServCTe", "consCad", "cteModalAereo", "cteModalAquaviario", "cteModalDutoviario",
    "cteModalFerroviario", "cteModalRodoviario", "cteMultiModal", "evEPECCTe", "evCancCTe",
    "evRegMultimodal", "evCCeCTe", "distDFeInt", "cteModalRodoviarioOS", "evPrestDesacordo", "evGTV",
    "evCECTe", "evCancCECTe", "evCancPrestDesacordo", "evIECTe", "evCancIECTe"};

using V = TVersaoCTe;
constexpr Tabela<V, 3> kVersaoCTe{{{V::ve200, "2.00"}, {V::ve300, "3.00"}, {V::ve400, "4.00"}}};
// Parallel to TVersaoCTe by position: ve300 is index 1 and gives 3.00.
constexpr std::array<double, 3> kVersaoCTeNumero{2.00, 3.00, 4.00};

using MO = TModeloCTe;
// moCTe and moCTeSimp both write "57".
constexpr Tabela<MO, 4> kModeloCTe{{{MO::moCTe, "57"}, {MO::moGTVe, "64"}, {MO::moCTeOS, "67"}, {MO::moCTeSimp, "57"}}};
// Reading knows only the first three rows, so "57" is always moCTe.
constexpr Tabela<MO, 3> kModeloCTeLeitura{{{MO::moCTe, "57"}, {MO::moGTVe, "64"}, {MO::moCTeOS, "67"}}};

using T = TpcteTomador;
constexpr Tabela<T, 5> kTomador{{{T::tmRemetente, "0"},
                                 {T::tmExpedidor, "1"},
                                 {T::tmRecebedor, "2"},
                                 {T::tmDestinatario, "3"},
                                 {T::tmOutros, "4"}}};

using E = TEspecie;
constexpr Tabela<E, 4> kEspecie{{{E::teNumerario, "1"}, {E::teCheque, "2"}, {E::teMoeda, "3"}, {E::teOutros, "4"}}};

using M = TtpMotivo;
constexpr Tabela<M, 4> kMotivo{
    {{M::tmNaoEncontrado, "1"}, {M::tmRecusa, "2"}, {M::tmInexistente, "3"}, {M::tmOutro, "4"}}};

// Registration while the program loads.
[[maybe_unused]] const bool kRegistrado = (RegistrarConversoresCTe(), true);

}  // namespace

TpcnTpEvento TextoToTpEventoCTe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTpEventoCTe); }

std::string LayOutCTeToNomeServico(TLayOutCTe valor) { return nfe::LayOutParaNomeServico(valor, kLayOut); }
TLayOutCTe NomeServicoToLayOutCTe(bool& ok, std::string_view s) {
  return nfe::NomeServicoParaLayOut(ok, s, kLayOut);
}

TSchemaCTe LayOutCTeToSchemaCTe(TLayOutCTe valor) {
  // A layout without a schema row falls back to schErro.
  return nfe::LayOutParaSchema(valor, kLayOut, S::schErro);
}

// TextoPorIndice uses the position of valor in kNomeSchema.
std::string SchemaCTeToTexto(TSchemaCTe valor) { return TextoPorIndice(valor, std::span(kNomeSchema)); }

TVersaoCTe TextoToVersaoCTe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kVersaoCTe); }
double VersaoCTeToNumero(TVersaoCTe valor) {
  // Values outside the array give 0.0 instead of an element read past its end.
  const auto i = static_cast<std::size_t>(valor);
  return i < kVersaoCTeNumero.size() ? kVersaoCTeNumero[i] : 0.0;
}

std::string ModeloCTeToTexto(TModeloCTe valor) { return TextoPorEnumerado(valor, kModeloCTe); }
TModeloCTe TextoToModeloCTe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kModeloCTeLeitura); }
// moCTe has no case of its own and falls to the default "CTe".
std::string ModeloCTeToSigla(TModeloCTe valor) {
  switch (valor) {
    case MO::moGTVe: return "GTVe";
    case MO::moCTeOS: return "CTeOS";
    case MO::moCTeSimp: return "CTeSimp";
    default: return "CTe";
  }
}

std::string TomadorToTexto(TpcteTomador valor) { return TextoPorEnumerado(valor, kTomador); }
TpcteTomador TextoToTomador(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kTomador); }
std::string EspecieToTexto(TEspecie valor) { return TextoPorEnumerado(valor, kEspecie); }
TEspecie TextoToEspecie(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kEspecie); }
std::string MotivoInsucessoCTeToTexto(TtpMotivo valor) { return TextoPorEnumerado(valor, kMotivo); }
TtpMotivo TextoToMotivoInsucessoCTe(bool& ok, std::string_view s) { return EnumeradoPorTexto(ok, s, kMotivo); }

// Only the event-code reader is registered; the other converters are called directly by name.
void RegistrarConversoresCTe() { RegistrarConversorTpEvento(TextoToTpEventoCTe, "CTe"); }

}  // namespace dfe::cte
