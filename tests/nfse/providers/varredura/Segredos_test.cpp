// No credential in any saved file or any text the component gives out, for
// every provider class: each class, with a sentinel in every credential
// setting and every kind of saving on, runs every operation the component
// offers against the fake service (with the token and session steps its
// operations take on the way); then no sentinel may be found, in plain,
// lower or upper case, escaped (once or twice), Base64, percent-encoded or
// digest form, in any file written below the application folder, in any
// line given to the log callback or shown to the user, in any error or
// alert row of any response, nor in the text of any exception raised. The
// replies quote the credentials too (a service that echoes the request), so
// that the saved replies and the rows that quote a reply are put to the test.
//
// The services still receive the credentials their providers expect: the row of each class
// lists the credentials its requests carry (in any of those forms), and the
// requests the fake service received carry exactly those.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/Agili.h"
#include "nfse/providers/proprios/Aspec.h"
#include "nfse/providers/proprios/CTA.h"
#include "nfse/providers/proprios/Bauhaus.h"
#include "nfse/providers/proprios/Giap.h"
#include "nfse/providers/proprios/IPM.h"
#include "nfse/providers/proprios/ISSMap.h"
#include "nfse/providers/proprios/Intertec.h"
#include "nfse/providers/proprios/SigISSWeb.h"
#include "nfse/providers/proprios/XTRTecnologia.h"
#include "nfse/providers/proprios/eISS.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace varredura_segredos {

using nfse::TVORuNFSe;

// The sentinels, one per credential setting and one per value a service
// hands out at run time, each named by a letter of the rows below.
struct TSentinela {
  char Letra;
  const char* Nome;
  std::string Valor;
};
const std::vector<TSentinela>& Sentinelas() {
  static const std::vector<TSentinela> s{
      {'S', "senha", "Senha&Sentinela#71Q"},
      {'F', "frase secreta", "Frase&Sentinela#72W"},
      {'A', "chave de acesso", "ChaveAcessoSentinela73E"},
      {'Z', "chave de autorização", "ChaveAutorizSentinela74R"},
      // 32 characters: the length of the tokens of some services, which
      // their providers check.
      {'T', "token", "TokenSentinela75TQWERTYUIOPASDFG"},
      {'H', "identificador de sessão", "SessaoSentinela76Y"},
  };
  return s;
}
const std::string& ValorDe(char ALetra) {
  for (const auto& s : Sentinelas())
    if (s.Letra == ALetra) return s.Valor;
  throw std::out_of_range("sentinela");
}

// Every form in which a text may carry a sentinel.
std::vector<std::pair<std::string, std::string>> Formas(const std::string& v) {
  auto escapar = [](const std::string& t) {
    return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(t, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
  };
  const std::string ansi = platform::Utf8ToCp1252(v);
  return {{"em claro", v},
          {"em minúsculas", platform::LowerCase(v)},
          {"em maiúsculas", platform::UpperCase(v)},
          {"escapada", escapar(v)},
          {"escapada duas vezes", escapar(escapar(v))},
          {"em Base64", platform::EncodeBase64(v)},
          {"codificada para URL", platform::PercentEncode(v)},
          {"em MD5", platform::Md5Hex(ansi)},
          {"em MD5 maiúsculo", platform::Md5Hex(ansi, true)},
          {"em SHA-1 Base64", platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, ansi))},
          {"em SHA-256", platform::Sha256Hex(ansi)}};
}

// The forms of each sentinel, in the order of Sentinelas().
const std::vector<std::vector<std::pair<std::string, std::string>>>& FormasDasSentinelas() {
  static const auto formas = [] {
    std::vector<std::vector<std::pair<std::string, std::string>>> r;
    for (const auto& s : Sentinelas()) r.push_back(Formas(s.Valor));
    return r;
  }();
  return formas;
}

// Where a sentinel was found: "<where>: <credential> <form>".
void Procurar(const std::string& AOnde, const std::string& ATexto, std::vector<std::string>& AAchados) {
  for (std::size_t i = 0; i < Sentinelas().size(); ++i)
    for (const auto& [forma, texto] : FormasDasSentinelas()[i])
      if (ATexto.find(texto) != std::string::npos)
        AAchados.push_back(AOnde + ": " + Sentinelas()[i].Nome + " " + forma);
}
// The letters of the sentinels a text carries, in any form.
std::string Letras(const std::string& ATexto) {
  std::string r;
  for (std::size_t i = 0; i < Sentinelas().size(); ++i)
    for (const auto& [forma, texto] : FormasDasSentinelas()[i])
      if (ATexto.find(texto) != std::string::npos) {
        r += Sentinelas()[i].Letra;
        break;
      }
  return r;
}

// The credentials as a service that echoes its request would quote them.
std::string Eco() {
  std::string eco;
  for (const auto& s : Sentinelas())
    if (s.Letra != 'T' && s.Letra != 'H') eco += s.Valor + " ";
  return eco;
}
std::string EcoEscapado() { return platform::ReplaceAll(Eco(), "&", "&amp;"); }

// The reply to every request of a class without a row of its own: a SOAP
// body whose message and error row quote the credentials.
fakes::Reply RespostaPadrao() {
  return fakes::FakeNFSe::Soap11("<Resposta><Mensagem>Credenciais recebidas: " + EcoEscapado() +
                                 "</Mensagem><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>"
                                 "Acesso negado para " + EcoEscapado() +
                                 "</Mensagem></MensagemRetorno></ListaMensagemRetorno></Resposta>");
}

// ---- Replies of the token and session steps ---------------------------------------------------------

// A class that asks for a token or opens a session first has the service
// answer every request with that step's reply (GerarToken is the first
// operation run): the step goes on, and the secret it hands out is in every
// reply after it.
void TokenPublicSoft(testnfse::AmbienteDialeto& a) {
  const std::string r =
      "<Resposta><Mensagem>" + ValorDe('T') + "</Mensagem><Eco>" + EcoEscapado() + "</Eco></Resposta>";
  a.servico.ResponderPadrao(fakes::Reply::Ok(r, "text/xml; charset=utf-8"));
}
void TokenPrescon(testnfse::AmbienteDialeto& a) {
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11("<getTokenResponse><retorno>" + ValorDe('T') + "</retorno><eco>" +
                                                    EcoEscapado() + "</eco></getTokenResponse>"));
}
void TokenSigISSWeb(testnfse::AmbienteDialeto& a) {
  const std::string r =
      "<retorno><descricao>Bearer " + ValorDe('T') + "</descricao><eco>" + EcoEscapado() + "</eco></retorno>";
  a.servico.ResponderPadrao(fakes::Reply::Ok(r, "application/xml"));
}
void TokenEISS(testnfse::AmbienteDialeto& a) {
  a.servico.ResponderPadrao(fakes::Reply::Ok(ValorDe('T'), "text/plain"));
}
void TokenSoftPlan(testnfse::AmbienteDialeto& a) {
  a.servico.ResponderPadrao(fakes::FakeNFSe::Json("{\"access_token\":\"" + ValorDe('T') +
                                                  "\",\"token_type\":\"bearer\",\"eco\":\"" + Eco() + "\"}"));
}
void TokenSiappa(testnfse::AmbienteDialeto& a) {
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11(
      "<ws_gera_token.ExecuteResponse xmlns=\"issqnwebev3v2\"><Ws_000_out_token>" + ValorDe('T') +
      "</Ws_000_out_token><Ws_000_out_data_expiracao>31/12/2099</Ws_000_out_data_expiracao><Eco>" + EcoEscapado() +
      "</Eco></ws_gera_token.ExecuteResponse>"));
}
void SessaoEL(testnfse::AmbienteDialeto& a) {
  a.servico.ResponderPadrao(fakes::FakeNFSe::Soap11("<el:autenticarContribuinteResponse xmlns:el=\"urn:el\"><return>" +
                                                    ValorDe('H') + "</return><eco>" + EcoEscapado() +
                                                    "</eco></el:autenticarContribuinteResponse>"));
}

// ---- The operations ------------------------------------------------------------------------------

// Every operation of the component, each with the input it needs.
struct TOperacao {
  const char* Nome;
  void (*Executar)(TVORuNFSe&);
};

void NovaNota(TVORuNFSe& n) {
  n.NotasFiscais().Clear();
  testnfse::NotaDeEmissao(n);
}

const std::string kChave = "99999012112223330001810000000000010124030000000101";
const platform::TDateTime kInicio = platform::EncodeDate(2024, 3, 1), kFim = platform::EncodeDate(2024, 3, 31);

nfse::TInfCancelamento Cancelamento() {
  nfse::TInfCancelamento c;
  c.NumeroNFSe = "101";
  c.SerieNFSe = "A";
  c.ChaveNFSe = kChave;
  c.DataEmissaoNFSe = platform::EncodeDate(2024, 3, 5);
  c.CodCancelamento = "1";
  c.MotCancelamento = "Erro";
  c.NumeroLote = "12";
  c.NumeroRps = 10;
  c.SerieRps = "A";
  c.ValorNFSe = 1000;
  c.CodVerificacao = "CV101";
  c.email = "tomador@teste.com.br";
  c.NumeroNFSeSubst = "102";
  c.SerieNFSeSubst = "A";
  c.CodServ = "0702";
  c.CNPJCPFTomador = "33444555000166";
  return c;
}

template <nfse::TmodoEnvio Modo>
void Emitir(TVORuNFSe& n) {
  NovaNota(n);
  n.Emitir("12", Modo, false);
}

// The token first: the operations after it go with the token. One consult
// of each kind the providers tell apart (the consults by a party or by a
// number within a period go to the same message as the period's).
const std::vector<TOperacao>& Operacoes() {
  using nfse::TmodoEnvio;
  static const std::vector<TOperacao> ops{
      {"GerarToken", [](TVORuNFSe& n) { n.GerarToken(); }},
      {"Emitir (lote assíncrono)", &Emitir<TmodoEnvio::meLoteAssincrono>},
      {"Emitir (lote síncrono)", &Emitir<TmodoEnvio::meLoteSincrono>},
      {"Emitir (unitário)", &Emitir<TmodoEnvio::meUnitario>},
      {"Emitir (teste)", &Emitir<TmodoEnvio::meTeste>},
      {"Emitir (modo do provedor)", &Emitir<TmodoEnvio::meAutomatico>},
      {"GerarLote",
       [](TVORuNFSe& n) {
         NovaNota(n);
         n.GerarLote("12");
       }},
      {"ConsultarSituacao", [](TVORuNFSe& n) { n.ConsultarSituacao("P123", "12"); }},
      {"ConsultarLoteRps", [](TVORuNFSe& n) { n.ConsultarLoteRps("P123", "12"); }},
      {"ConsultarNFSePorRps", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("10", "A", "1"); }},
      {"ConsultarDPSPorChave", [](TVORuNFSe& n) { n.ConsultarDPSPorChave(kChave); }},
      {"ConsultarNFSePorNumero", [](TVORuNFSe& n) { n.ConsultarNFSePorNumero("101"); }},
      {"ConsultarNFSePorFaixa", [](TVORuNFSe& n) { n.ConsultarNFSePorFaixa("101", "102"); }},
      {"ConsultarNFSePorChave", [](TVORuNFSe& n) { n.ConsultarNFSePorChave(kChave); }},
      {"ConsultarNFSePorPeriodo", [](TVORuNFSe& n) { n.ConsultarNFSePorPeriodo(kInicio, kFim); }},
      {"ConsultarNFSeServicoPrestadoPorPeriodo",
       [](TVORuNFSe& n) { n.ConsultarNFSeServicoPrestadoPorPeriodo(kInicio, kFim); }},
      {"ConsultarNFSeServicoTomadoPorPeriodo",
       [](TVORuNFSe& n) { n.ConsultarNFSeServicoTomadoPorPeriodo(kInicio, kFim); }},
      {"ConsultarLinkNFSe",
       [](TVORuNFSe& n) {
         nfse::TInfConsultaLinkNFSe l;
         l.Competencia = kInicio;
         l.DtEmissao = platform::EncodeDate(2024, 3, 5);
         l.NumeroNFSe = "101";
         l.SerieNFSe = "A";
         l.NumeroRps = 10;
         l.SerieRps = "A";
         l.TipoRps = "1";
         l.CnpjCpfToma = "33444555000166";
         n.ConsultarLinkNFSe(l);
       }},
      {"CancelarNFSe",
       [](TVORuNFSe& n) {
         nfse::TInfCancelamento c = Cancelamento();
         n.CancelarNFSe(c);
       }},
      {"SubstituirNFSe",
       [](TVORuNFSe& n) {
         NovaNota(n);
         n.SubstituirNFSe(Cancelamento());
       }},
      {"EnviarEvento",
       [](TVORuNFSe& n) {
         nfse::TInfEvento e;
         e.pedRegEvento.chNFSe = kChave;
         e.pedRegEvento.nPedRegEvento = 1;
         e.pedRegEvento.dhEvento = kInicio;
         e.pedRegEvento.cMotivo = 1;
         e.pedRegEvento.xMotivo = "Erro";
         n.EnviarEvento(e);
       }},
      {"ConsultarEvento", [](TVORuNFSe& n) { n.ConsultarEvento(kChave); }},
      {"ConsultarDFe", [](TVORuNFSe& n) { n.ConsultarDFe(int64_t{1}); }},
      {"ConsultarParametros", [](TVORuNFSe& n) { n.ConsultarParametros(nfse::TParamMunic::pmAliquota, "0702"); }},
      {"ConsultarSeqRps", [](TVORuNFSe& n) { n.ConsultarSeqRps(); }},
  };
  return ops;
}

// The rows of every response of the component, as text.
std::string LinhasDasRespostas(TVORuNFSe& n) {
  const nfse::TWebServices& w = n.WebService();
  const nfse::TNFSeWebserviceResponse* respostas[] = {
      &w.Gerar,        &w.Emite,        &w.ConsultaSituacao, &w.ConsultaLoteRps, &w.ConsultaNFSeporRps,
      &w.ConsultaNFSe, &w.ConsultaLinkNFSe, &w.CancelaNFSe, &w.SubstituiNFSe,  &w.GerarToken,
      &w.EnviarEvento, &w.ConsultarEvento, &w.ConsultarDFe, &w.ConsultarParam,  &w.ConsultarSeqRps};
  std::string r;
  for (const auto* resposta : respostas)
    for (const nfse::TNFSeEventoCollection* lista : {&resposta->Erros, &resposta->Alertas})
      for (int i = 0; i < lista->Count(); ++i)
        r += lista->Items(i).Codigo + " " + lista->Items(i).Descricao + " " + lista->Items(i).Correcao + "\n";
  return r;
}

// ---- The rows ----------------------------------------------------------------------------------

// A class's row: the credentials its requests carry (letters of
// Sentinelas()) and, for a class that asks for a token or opens a session
// first, the reply of that step.
struct TLinha {
  std::string NaRede;
  void (*Preparar)(testnfse::AmbienteDialeto&) = nullptr;
  // The class with the sweep's RPS writer, for a layout whose own writer is
  // not defined (its issue would end before anything is sent).
  nfse::TCriadorProvedorNFSe Criador = nullptr;
};

template <class TProvedor>
constexpr nfse::TCriadorProvedorNFSe kComRps = &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<TProvedor>>;

const std::map<std::string, TLinha>& Tabela() {
  static const std::map<std::string, TLinha> t{
      {"TVORuNFSeProvider4R200", {""}},
      {"TVORuNFSeProviderABase201", {""}},
      {"TVORuNFSeProviderADPM203", {"Z"}},
      {"TVORuNFSeProviderAEG202", {"AZ"}},
      {"TVORuNFSeProviderAbaco", {""}},
      {"TVORuNFSeProviderAbaco101", {""}},
      {"TVORuNFSeProviderAbaco204", {""}},
      {"TVORuNFSeProviderActcon201", {""}},
      {"TVORuNFSeProviderActcon202", {""}},
      {"TVORuNFSeProviderAdm201", {"AZ"}},
      {"TVORuNFSeProviderAgili", {"A", nullptr, kComRps<nfse::TVORuNFSeProviderAgili>}},
      {"TVORuNFSeProviderAspec", {"", nullptr, kComRps<nfse::TVORuNFSeProviderAspec>}},
      // the password's MD5
      {"TVORuNFSeProviderAssessorPublico", {"S"}},
      {"TVORuNFSeProviderAsten202", {"Z"}},
      {"TVORuNFSeProviderBHISS", {""}},
      {"TVORuNFSeProviderBauhaus", {"Z", nullptr, kComRps<nfse::TVORuNFSeProviderBauhaus>}},
      {"TVORuNFSeProviderBetha", {""}},
      {"TVORuNFSeProviderBetha202", {""}},
      {"TVORuNFSeProviderCIGA", {""}},
      // the access key goes only inside the security key, a digest of the CNPJ, the key and the date
      {"TVORuNFSeProviderCTA200", {"", nullptr, kComRps<nfse::TVORuNFSeProviderCTA200>}},
      {"TVORuNFSeProviderCTAConsult", {"Z"}},
      {"TVORuNFSeProviderCenti202", {"S"}},
      {"TVORuNFSeProviderCitta203", {""}},
      {"TVORuNFSeProviderConam", {"S"}},
      {"TVORuNFSeProviderContass", {""}},
      {"TVORuNFSeProviderCoplan201", {""}},
      {"TVORuNFSeProviderDBSeller", {""}},
      {"TVORuNFSeProviderDBSeller204", {""}},
      {"TVORuNFSeProviderDSF", {""}},
      {"TVORuNFSeProviderDSF200", {""}},
      {"TVORuNFSeProviderDSF203", {""}},
      {"TVORuNFSeProviderDataSmart202", {"S"}},
      {"TVORuNFSeProviderDeISS203", {""}},
      {"TVORuNFSeProviderDesenvolve203", {""}},
      {"TVORuNFSeProviderDigifred200", {""}},
      // the session identifier goes in the requests after the session opens
      {"TVORuNFSeProviderEL", {"SH", &SessaoEL}},
      {"TVORuNFSeProviderEL204", {""}},
      {"TVORuNFSeProviderElmar202", {"A"}},
      {"TVORuNFSeProviderEloTech203", {"S"}},
      {"TVORuNFSeProviderEquiplano", {""}},
      {"TVORuNFSeProviderEtherium203", {""}},
      {"TVORuNFSeProviderEtherium204", {""}},
      {"TVORuNFSeProviderFGMaiss", {"S"}},
      {"TVORuNFSeProviderFISSLex", {""}},
      {"TVORuNFSeProviderFacundo", {"S"}},
      {"TVORuNFSeProviderFiorilli200", {"S"}},
      {"TVORuNFSeProviderFisco203", {""}},
      {"TVORuNFSeProviderFuturize202", {""}},
      {"TVORuNFSeProviderGeisWeb", {""}},
      {"TVORuNFSeProviderGestaoISS202", {""}},
      {"TVORuNFSeProviderGiap", {"Z", nullptr, kComRps<nfse::TVORuNFSeProviderGiap>}},
      {"TVORuNFSeProviderGinfes", {""}},
      {"TVORuNFSeProviderGiss204", {""}},
      {"TVORuNFSeProviderGovBr", {""}},
      {"TVORuNFSeProviderGovDigital200", {""}},
      {"TVORuNFSeProviderGovDigital201", {""}},
      {"TVORuNFSeProviderGoverna", {"A"}},
      {"TVORuNFSeProviderHorus", {""}},
      // the password as a field of the multipart form
      {"TVORuNFSeProviderIPM", {"S", nullptr, kComRps<nfse::TVORuNFSeProviderIPM>}},
      {"TVORuNFSeProviderIPM101", {"S", nullptr, kComRps<nfse::TVORuNFSeProviderIPM101>}},
      {"TVORuNFSeProviderIPM204", {"S"}},
      {"TVORuNFSeProviderISSBarueri", {""}},
      {"TVORuNFSeProviderISSCamacari201", {""}},
      {"TVORuNFSeProviderISSCambe", {"S"}},
      {"TVORuNFSeProviderISSCampinas", {""}},
      {"TVORuNFSeProviderISSCampinas203", {""}},
      {"TVORuNFSeProviderISSCuritiba", {""}},
      {"TVORuNFSeProviderISSDSF", {""}},
      {"TVORuNFSeProviderISSDigital200", {"SF"}},
      {"TVORuNFSeProviderISSFortaleza", {""}},
      {"TVORuNFSeProviderISSGoiania200", {""}},
      {"TVORuNFSeProviderISSIntel", {""}},
      {"TVORuNFSeProviderISSJoinville204", {""}},
      {"TVORuNFSeProviderISSLegal203", {"Z"}},
      {"TVORuNFSeProviderISSLencois", {"S"}},
      // the password goes ciphered with the key, which goes as it is
      {"TVORuNFSeProviderISSMap", {"A", nullptr, kComRps<nfse::TVORuNFSeProviderISSMap>}},
      {"TVORuNFSeProviderISSNatal", {""}},
      {"TVORuNFSeProviderISSNet", {""}},
      {"TVORuNFSeProviderISSNet204", {""}},
      {"TVORuNFSeProviderISSPortoVelho200", {""}},
      {"TVORuNFSeProviderISSRecife", {""}},
      {"TVORuNFSeProviderISSRio", {""}},
      {"TVORuNFSeProviderISSSJP", {""}},
      {"TVORuNFSeProviderISSSalvador", {""}},
      {"TVORuNFSeProviderISSSaoPaulo", {""}},
      {"TVORuNFSeProviderISSVitoria200", {""}},
      {"TVORuNFSeProviderISSe201", {""}},
      {"TVORuNFSeProviderInfisc", {""}},
      {"TVORuNFSeProviderInfisc101", {""}},
      {"TVORuNFSeProviderInfisc201", {""}},
      {"TVORuNFSeProviderInfisc203", {""}},
      {"TVORuNFSeProviderIntertec", {"Z", nullptr, kComRps<nfse::TVORuNFSeProviderIntertec>}},
      {"TVORuNFSeProviderIsaneto203", {""}},
      {"TVORuNFSeProviderKalana", {"A"}},
      {"TVORuNFSeProviderLexsom", {""}},
      {"TVORuNFSeProviderLibre204", {""}},
      {"TVORuNFSeProviderLink3200", {""}},
      {"TVORuNFSeProviderMegaSoft200", {""}},
      {"TVORuNFSeProviderMetropolisWeb", {""}},
      {"TVORuNFSeProviderMitra200", {""}},
      {"TVORuNFSeProviderModernizacaoPublica202", {""}},
      {"TVORuNFSeProviderNEAInformatica200", {""}},
      {"TVORuNFSeProviderNFEletronica", {"AZ"}},
      // the access key in lower case, as the validation hash
      {"TVORuNFSeProviderNFSeBrasil", {"A"}},
      {"TVORuNFSeProviderNotaInteligente200", {""}},
      {"TVORuNFSeProviderPRODAUB204", {""}},
      {"TVORuNFSeProviderPadraoNacional", {""}},
      // the token it is handed goes back to the caller; the requests carry the authorization key
      {"TVORuNFSeProviderPrescon", {"SZ", &TokenPrescon}},
      {"TVORuNFSeProviderPriMax", {"S"}},
      {"TVORuNFSeProviderProdata201", {""}},
      {"TVORuNFSeProviderPronim", {""}},
      {"TVORuNFSeProviderPronim202", {""}},
      {"TVORuNFSeProviderPronim203", {""}},
      {"TVORuNFSeProviderPublicSoft203", {"SAT", &TokenPublicSoft}},
      {"TVORuNFSeProviderPublica", {""}},
      {"TVORuNFSeProviderRLZ", {"A"}},
      {"TVORuNFSeProviderRLZ203", {""}},
      {"TVORuNFSeProviderSH3200", {""}},
      // the WS-Security password is the company's CNPJ
      {"TVORuNFSeProviderSSInformatica203", {""}},
      // the password in the WS-Security header
      {"TVORuNFSeProviderSaatri201", {"S"}},
      // the password in the WS-Security header
      {"TVORuNFSeProviderSaatri203", {"S"}},
      {"TVORuNFSeProviderSafeWeb200", {""}},
      {"TVORuNFSeProviderSam", {"S"}},
      {"TVORuNFSeProviderSiam200", {""}},
      {"TVORuNFSeProviderSiapNet200", {""}},
      {"TVORuNFSeProviderSiapSistemas203", {""}},
      // the token it is handed goes back to the caller; the requests carry the authorization key
      {"TVORuNFSeProviderSiappa", {"SZ", &TokenSiappa}},
      {"TVORuNFSeProviderSiat", {""}},
      {"TVORuNFSeProviderSigCorp203", {""}},
      {"TVORuNFSeProviderSigCorp204", {""}},
      {"TVORuNFSeProviderSigISS", {"S"}},
      {"TVORuNFSeProviderSigISS101", {"S"}},
      {"TVORuNFSeProviderSigISS103", {"S"}},
      {"TVORuNFSeProviderSigISSWeb", {"ST", &TokenSigISSWeb, kComRps<nfse::TVORuNFSeProviderSigISSWeb>}},
      {"TVORuNFSeProviderSigep200", {"SA"}},
      {"TVORuNFSeProviderSilTecnologia", {""}},
      {"TVORuNFSeProviderSilTecnologia203", {""}},
      {"TVORuNFSeProviderSimplISS", {"S"}},
      {"TVORuNFSeProviderSimplISS203", {""}},
      {"TVORuNFSeProviderSimple", {"S"}},
      {"TVORuNFSeProviderSintese204", {""}},
      {"TVORuNFSeProviderSisPMJP202", {""}},
      {"TVORuNFSeProviderSmarAPD", {""}},
      {"TVORuNFSeProviderSmarAPD203", {""}},
      {"TVORuNFSeProviderSmarAPD204", {""}},
      // the password's MD5
      {"TVORuNFSeProviderSmart4", {"S"}},
      {"TVORuNFSeProviderSoftPlan", {"SFAZT", &TokenSoftPlan}},
      {"TVORuNFSeProviderSpeedGov", {""}},
      {"TVORuNFSeProviderSudoeste202", {""}},
      {"TVORuNFSeProviderSysISS202", {""}},
      {"TVORuNFSeProviderSystemPro201", {""}},
      {"TVORuNFSeProviderTcheInfo204", {"S"}},
      {"TVORuNFSeProviderTecnos201", {""}},
      {"TVORuNFSeProviderThema", {""}},
      {"TVORuNFSeProviderTinus", {""}},
      {"TVORuNFSeProviderTinus102", {""}},
      {"TVORuNFSeProviderTiplan", {""}},
      {"TVORuNFSeProviderTiplan203", {""}},
      {"TVORuNFSeProviderTributus204", {"Z"}},
      {"TVORuNFSeProviderVersaTecnologia200", {""}},
      {"TVORuNFSeProviderVersaTecnologia201", {""}},
      {"TVORuNFSeProviderVersaTecnologia202", {""}},
      {"TVORuNFSeProviderVirtual202", {""}},
      {"TVORuNFSeProviderWebFisco", {"S"}},
      {"TVORuNFSeProviderWebISS", {""}},
      {"TVORuNFSeProviderWebISS202", {""}},
      {"TVORuNFSeProviderXTRTecnologia", {"Z", nullptr, kComRps<nfse::TVORuNFSeProviderXTRTecnologia>}},
      {"TVORuNFSeProvidereGoverneISS", {"A"}},
      {"TVORuNFSeProvidereISS", {"AT", &TokenEISS, kComRps<nfse::TVORuNFSeProvidereISS>}},
      {"TVORuNFSeProvidereReceita202", {""}},
      {"TVORuNFSeProviderfintelISS200", {""}},
      {"TVORuNFSeProviderfintelISS202", {""}},
      {"TVORuNFSeProviderfintelISS204", {""}},
      {"TVORuNFSeProvidergeNFe", {""}},
      {"TVORuNFSeProvideriiBrasil204", {""}},
  };
  return t;
}

TEST(VarreduraSegredos, TabelaComUmaLinhaPorClasse) {
  std::vector<std::string> nomes;
  for (const auto& [classe, linha] : Tabela()) nomes.push_back(classe);
  testnfse::ConferirTabelaDaVarredura(nomes);
}

void Varrer(const testnfse::TClasseVarrida& c) {
  const auto it = Tabela().find(c.Classe);
  ASSERT_NE(it, Tabela().end());
  const TLinha& linha = it->second;
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(c);
  // The service takes connections with and without the company's
  // certificate: each class presents it or not, as its provider asks.
  caso.CertificadoCliente = false;
  caso.Preparar = [base = caso.Preparar](TVORuNFSe& n) {
    base(n);
    auto& g = n.Configuracoes().Geral();
    g.Emitente.WSUser = "usuario-varredura";
    g.Emitente.WSSenha = ValorDe('S');
    g.Emitente.WSFraseSecr = ValorDe('F');
    g.Emitente.WSChaveAcesso = ValorDe('A');
    g.Emitente.WSChaveAutoriz = ValorDe('Z');
    g.Salvar = true;
    n.Configuracoes().WebServices().Salvar = true;
    n.Configuracoes().WebServices().Visualizar = true;
    n.Configuracoes().Arquivos().Salvar = true;
    // The consults that follow an issue or a cancellation wait between
    // attempts: the sweep runs them itself.
    g.ConsultaLoteAposEnvio = false;
    g.ConsultaAposCancelar = false;
  };
  caso.Criador = linha.Criador;
  testnfse::AmbienteDialeto a(caso);
  a.servico.ResponderPadrao(RespostaPadrao());
  if (linha.Preparar) linha.Preparar(a);
  std::string textos;
  a.nfse.OnGerarLog = [&textos](const std::string& ALinha, bool&) { textos += ALinha + "\n"; };
  a.nfse.OnExibirMensagem = [&textos](const std::string& AMensagem) { textos += AMensagem + "\n"; };

  std::vector<std::string> achados;
  for (const TOperacao& op : Operacoes()) {
    try {
      op.Executar(a.nfse);
    } catch (const std::exception& e) {
      textos += std::string(e.what()) + "\n";
    }
    Procurar(std::string("textos de ") + op.Nome, textos + LinhasDasRespostas(a.nfse), achados);
    textos.clear();
  }
  for (const auto& [caminho, conteudo] : a.ArquivosSalvos()) Procurar(caminho, conteudo, achados);
  EXPECT_TRUE(achados.empty()) << platform::JoinStrings(achados, "\n");

  std::string rede;
  for (const auto& r : a.servico.Requisicoes()) {
    rede += r.target + "\n" + r.body + "\n";
    for (const auto& [nome, valor] : r.cabecalhos) rede += nome + ": " + valor + "\n";
    for (const auto& p : r.partes) rede += p.name + "=" + p.content + "\n";
  }
  EXPECT_EQ(Letras(rede), linha.NaRede) << "as credenciais que os pedidos levam";
}

NFSE_VARREDURA(Segredos, &Varrer);

}  // namespace varredura_segredos
