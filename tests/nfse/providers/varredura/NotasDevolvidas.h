#pragma once
// The returned notes the sweeps over every provider class send: for each
// class whose reply steps look a returned note up in the component's list
// by its RPS, the operations that do it and the answers of its service,
// each returning note 5551 of RPS 999 (which no note of the list has) and,
// in a list, note 5552 issued without RPS; the other classes with the
// reason they have no such step. ConferirOperacao runs one operation and
// checks that every returned note ends in the list, saved, or named by an
// error row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RespostasDaVarredura.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/Agili.h"
#include "nfse/providers/proprios/CTA.h"
#include "nfse/providers/proprios/Giap.h"
#include "nfse/providers/proprios/IPM.h"
#include "nfse/providers/proprios/Intertec.h"
#include "nfse/providers/proprios/SigISSWeb.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "platform/Text.h"

namespace notas_devolvidas {

using nfse::TMetodo;

// The operations of a row, one letter each: G the direct issue (GerarNfse),
// S the synchronous batch, A the asynchronous batch, L the batch consult, R
// the consult by RPS.
inline TMetodo Operacao(char AOperacao) {
  switch (AOperacao) {
    case 'G': return TMetodo::tmGerar;
    case 'S': return TMetodo::tmRecepcionarSincrono;
    case 'L': return TMetodo::tmConsultarLote;
    case 'A': return TMetodo::tmRecepcionar;
    default: return TMetodo::tmConsultarNFSePorRps;
  }
}

// A returned note of the ABRASF 2 layouts (the RPS inside the declaration's
// information) and of the ABRASF 1.00 layouts (the RPS right in "InfNfse"):
// RPS ARps of series A (none for an empty ARps), the issuer not named.
inline std::string NotaAbrasf2(const std::string& ANumero, const std::string& ARps,
                        const std::string& AEmissao = "2024-04-01T10:00:00") {
  return respostas_da_varredura::NotaAbrasf2({ANumero, ARps, "A"}, {AEmissao});
}
inline std::string NotaAbrasf1(const std::string& ANumero, const std::string& ARps) {
  return respostas_da_varredura::NotaAbrasf1({ANumero, ARps, "A"}, {"2024-04-01T10:00:00"});
}

// The answer of an operation in the ABRASF elements of a layout, holding
// the notes given (a list: both notes; the consult by RPS, and any other
// operation: the first).
inline std::string RespostaAbrasf(TMetodo AMetodo, const std::string& ANameSpace, const std::string& AUma,
                           const std::string& ALista) {
  const bool lista = AMetodo == TMetodo::tmGerar || AMetodo == TMetodo::tmRecepcionarSincrono ||
                     AMetodo == TMetodo::tmConsultarLote;
  return respostas_da_varredura::RespostaAbrasf(lista ? AMetodo : TMetodo::tmConsultarNFSePorRps, ANameSpace,
                                                lista ? ALista : AUma);
}

// How a row's service answers an operation: the body of its reply.
using TResposta = std::string (*)(TMetodo);

inline std::string Abrasf2(TMetodo AMetodo) {
  return RespostaAbrasf(AMetodo, "http://www.abrasf.org.br/nfse.xsd", NotaAbrasf2("5551", "999"),
                        NotaAbrasf2("5551", "999") + NotaAbrasf2("5552", ""));
}
inline std::string Abrasf1(TMetodo AMetodo) {
  return RespostaAbrasf(AMetodo, "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd", NotaAbrasf1("5551", "999"),
                        NotaAbrasf1("5551", "999") + NotaAbrasf1("5552", ""));
}
// Dates read month first (Etherium 2.03) or day first (Fisco).
inline std::string Abrasf2DataUSA(TMetodo AMetodo) {
  return RespostaAbrasf(AMetodo, "http://www.abrasf.org.br/nfse.xsd", NotaAbrasf2("5551", "999", "04/01/2024"),
                        NotaAbrasf2("5551", "999", "04/01/2024") + NotaAbrasf2("5552", "", "04/01/2024"));
}
inline std::string Abrasf2DataDMA(TMetodo AMetodo) {
  return platform::ReplaceAll(platform::ReplaceAll(Abrasf2(AMetodo), "2024-04-01T10:00:00", "2024-04-01"), "2024-04-01",
                              "01/04/2024");
}
// The issue's notes right under the answer's root (DataSmart: every one;
// ISSRio: the first, in the ABRASF 1.00 layout).
inline std::string NotasNaRaiz(TMetodo AMetodo) {
  if (AMetodo != TMetodo::tmGerar) return Abrasf2(AMetodo);
  return "<GerarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + NotaAbrasf2("5551", "999") +
         NotaAbrasf2("5552", "") + "</GerarNfseResposta>";
}
inline std::string NotaNaRaizAbrasf1(TMetodo AMetodo) {
  if (AMetodo != TMetodo::tmGerar) return Abrasf1(AMetodo);
  return "<GerarNfseResposta xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\">" +
         NotaAbrasf1("5552", "") + "</GerarNfseResposta>";
}
// Centi: the RPS number as the text of "IdentificacaoRps" in "InfNfse", the
// note of the consult by RPS in "ListaNfse" too.
inline std::string NotaCenti(const std::string& ANumero, const std::string& ARps) {
  return "<CompNfse><Nfse><InfNfse><Numero>" + ANumero + "</Numero><CodigoVerificacao>CV" + ANumero +
         "</CodigoVerificacao><DataEmissao>2024-04-01T10:00:00</DataEmissao>" +
         (ARps.empty() ? std::string() : "<IdentificacaoRps>" + ARps + "</IdentificacaoRps>") + "</InfNfse></Nfse></CompNfse>";
}
inline std::string Centi(TMetodo AMetodo) {
  const std::string ns = " xmlns=\"http://www.centi.com.br/files/nfse.xsd\"";
  if (AMetodo == TMetodo::tmGerar)
    return "<GerarNfseResposta" + ns + "><ListaNfse>" + NotaCenti("5551", "999") + NotaCenti("5552", "") +
           "</ListaNfse></GerarNfseResposta>";
  return "<ConsultarNfseRpsResposta" + ns + "><ListaNfse>" + NotaCenti("5551", "999") + "</ListaNfse></ConsultarNfseRpsResposta>";
}
// FISSLex: the batch consult's list inside "Consultarloterpsresposta".
inline std::string FISSLex(TMetodo) {
  return "<ConsultarLoteRpsResponse><SituacaoLoteRps>4</SituacaoLoteRps><Consultarloterpsresposta><ListaNfse>" +
         NotaAbrasf1("5551", "999") + NotaAbrasf1("5552", "") + "</ListaNfse></Consultarloterpsresposta></ConsultarLoteRpsResponse>";
}

// An operation of a layout of its own: how it runs (the harness's input
// when not given) and what its service answers.
struct TOperacaoPropria {
  TMetodo Metodo;
  std::string Resposta;
  bool Envelope = true;
  std::function<void(nfse::TVORuNFSe&)> Executar;
  // What tells each returned note, when the answer does not carry the
  // numbers as text (a compressed document, a fixed-width file).
  std::vector<std::string> Notas;
};

struct TLinha {
  std::string Classe;
  // The operations whose reply steps look a returned note up by its RPS.
  std::string Operacoes;
  TResposta Resposta = &Abrasf2;
  // The service answers in a SOAP envelope (false: the answer is the body).
  bool Envelope = true;
  // Why the class has no such step (no operation given).
  std::string NaoSeAplica;
  // The operations of a layout of its own.
  std::vector<TOperacaoPropria> Proprias;
  // The class with the sweep's RPS writer (ComRpsDaVarredura), for a layout
  // whose own writer is not defined.
  nfse::TCriadorProvedorNFSe Criador = nullptr;
};

// A row whose layout is its own.
inline TLinha Propria(const std::string& AClasse, std::vector<TOperacaoPropria> AOperacoes,
                      nfse::TCriadorProvedorNFSe ACriador = nullptr) {
  return {.Classe = AClasse, .Proprias = std::move(AOperacoes), .Criador = ACriador};
}
// A row of a class with no such step.
inline TLinha NaoSeAplica(const std::string& AClasse, const std::string& APorque) {
  return {.Classe = AClasse, .NaoSeAplica = "não se aplica, porque " + APorque};
}
// The consults by NFS-e number and of a period, for the layouts that load
// their notes through them.
inline void ConsultarPorNumero(nfse::TVORuNFSe& n) { n.ConsultarNFSePorNumero("5551"); }
using respostas_da_varredura::ConsultarPeriodo;

// The answers of the layouts of their own, each returning note 5551 of RPS
// 999 (and, in a list, note 5552 without RPS).
inline std::string NfseAgili(const std::string& ANumero, const std::string& ARps) {
  return "<Nfse><Numero>" + ANumero + "</Numero><DataEmissao>2024-04-01T10:00:00</DataEmissao>" +
         (ARps.empty() ? std::string()
                       : "<DeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + ARps +
                             "</Numero></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico>") +
         "</Nfse>";
}
inline std::string NotaJson(const std::string& ANumero, const std::string& ARps) {
  return "{\"DadosNfse\":{\"NumeroNfse\":\"" + ANumero + "\",\"CodigoValidacao\":\"CV" + ANumero +
         "\",\"DataEmissao\":\"2024-04-01T10:00:00\",\"SituacaoNfse\":\"1\",\"Rps\":{\"Numero\":\"" + ARps +
         "\",\"Serie\":\"A\"}}}";
}
inline std::string NotaGiap() {
  return "<retorno><notaFiscal><numeroNota>5551</numeroNota><codigoVerificacao>CV5551</codigoVerificacao>"
         "<statusEmissao>200</statusEmissao><numeroRps>999</numeroRps></notaFiscal></retorno>";
}
inline std::string NfseIPM(const std::string& ANumero, const std::string& ARps) {
  return "<nfse><nf><numero>" + ANumero + "</numero><codigo_autenticidade>CV" + ANumero +
         "</codigo_autenticidade><data_fato>01/04/2024</data_fato></nf>" +
         (ARps.empty() ? std::string() : "<rps><nro_recibo_provisorio>" + ARps + "</nro_recibo_provisorio></rps>") +
         "</nfse>";
}
inline std::string DadosNotaSigISS() {
  return "<ConsultarNotaPrestadorResponse><DadosNota><nota>5551</nota><autenticidade>CV5551</autenticidade>"
         "<num_rps>999</num_rps></DadosNota></ConsultarNotaPrestadorResponse>";
}
inline std::string ItemWebFisco() {
  return "<ConsultaNfeResponse><return><item><okk>OK</okk><nfenumero>5551</nfenumero><nfedata>2024-04-01</nfedata>"
         "<nfehora>10:00:00</nfehora><nfeautenticacao>CV5551</nfeautenticacao><nfestatus>NAO</nfestatus>"
         "<nfenumerorps>999</nfenumerorps></item></return></ConsultaNfeResponse>";
}
inline std::string NotaDSF(const std::string& ARaiz, const std::string& ALista) {
  return "<" + ARaiz + "><Cabecalho><Sucesso>true</Sucesso></Cabecalho><" + ALista +
         "><Nota><ChaveNFe><NumeroNFe>5551</NumeroNFe></ChaveNFe><ChaveRPS><NumeroRPS>999</NumeroRPS></ChaveRPS></Nota>"
         "<Nota><ChaveNFe><NumeroNFe>5552</NumeroNFe></ChaveNFe></Nota></" + ALista + "></" + ARaiz + ">";
}
inline std::string NotasSaoPaulo() {
  return "<RetornoConsulta xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>"
         "true</Sucesso></Cabecalho><NFe xmlns=\"\"><ChaveNFe><NumeroNFe>5551</NumeroNFe></ChaveNFe><ChaveRPS>"
         "<NumeroRPS>999</NumeroRPS></ChaveRPS></NFe></RetornoConsulta>";
}
// ISSBarueri's return file of a batch (a fixed-width text, in Base64).
inline std::string ArquivoRetornoBarueri() {
  const std::string arquivo = platform::Utf8ToCp1252(
      testsupport::ReadFileBytes(testsupport::Fixture("nfse/barueri/arquivo-retorno-duas-notas.txt")));
  return "<NFeLoteBaixarArquivoResponse><NFeLoteBaixarArquivoResult><ArquivoRPSBase64>" +
         platform::EncodeBase64(arquivo) + "</ArquivoRPSBase64></NFeLoteBaixarArquivoResult></NFeLoteBaixarArquivoResponse>";
}
// SoftPlan's cancellation, whose reply returns the cancelled note.
inline void CancelarSoftPlan(nfse::TVORuNFSe& n) {
  nfse::TInfCancelamento c;
  c.NumeroNFSe = "5551";
  c.MotCancelamento = "Erro";
  c.CodVerificacao = "CV5551";
  n.CancelarNFSe(c);
}
// The consult by RPS of the layouts that name the municipality by its CNPJ.
inline void ConsultarRpsNaPrefeitura(nfse::TVORuNFSe& n) {
  n.Configuracoes().Geral().CNPJPrefeitura = "46523015000135";
  testnfse::ExecutarOperacao(n, TMetodo::tmConsultarNFSePorRps);
}
// The consult by RPS of the layouts that ask by the verification code.
inline void ConsultarRpsComCodigo(nfse::TVORuNFSe& n) {
  auto& r = n.WebService().ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = "1";
  r.SerieRps = "A";
  r.TipoRps = "1";
  r.CodigoVerificacao = "CV5551";
  n.Provider()->ConsultaNFSeporRps();
}

// The notes an answer returns.
inline std::vector<std::string> NotasDaResposta(const std::string& AResposta) {
  std::vector<std::string> notas;
  for (const char* numero : {"5551", "5552"})
    if (AResposta.find(numero) != std::string::npos) notas.push_back(numero);
  return notas;
}

inline const std::vector<TLinha>& Tabela() {
  static const std::vector<TLinha> linhas{
    {"TVORuNFSeProvider4R200", "SLR"},
    {"TVORuNFSeProviderABase201", "LR"},
    {"TVORuNFSeProviderADPM203", "GSLR"},
    {"TVORuNFSeProviderAEG202", "GSLR"},
    {"TVORuNFSeProviderAbaco", "LR", Abrasf1},
    {"TVORuNFSeProviderAbaco101", "LR", Abrasf1},
    {"TVORuNFSeProviderAbaco204", "LR"},
    {"TVORuNFSeProviderActcon201", "GSLR"},
    {"TVORuNFSeProviderActcon202", "GSLR"},
    {"TVORuNFSeProviderAdm201", "GSLR"},
    {"TVORuNFSeProviderAsten202", "GSLR"},
    {"TVORuNFSeProviderBHISS", "GLR", Abrasf1},
    {"TVORuNFSeProviderBetha", "LR", Abrasf1},
    {"TVORuNFSeProviderBetha202", "GSLR"},
    {"TVORuNFSeProviderCIGA", "LR", Abrasf1},
    {"TVORuNFSeProviderCenti202", "GR", &Centi, false},
    {"TVORuNFSeProviderCitta203", "GSLR"},
    {"TVORuNFSeProviderContass", "LR", Abrasf1},
    {"TVORuNFSeProviderCoplan201", "GSLR"},
    {"TVORuNFSeProviderDBSeller", "LR", Abrasf1},
    {"TVORuNFSeProviderDBSeller204", "GSLR"},
    {"TVORuNFSeProviderDSF", "LR", Abrasf1},
    {"TVORuNFSeProviderDSF200", "GSLR"},
    {"TVORuNFSeProviderDSF203", "GSLR"},
    {"TVORuNFSeProviderDataSmart202", "GR", &NotasNaRaiz},
    {"TVORuNFSeProviderDeISS203", "GSLR"},
    {"TVORuNFSeProviderDesenvolve203", "GSLR"},
    {"TVORuNFSeProviderDigifred200", "GSLR"},
    {"TVORuNFSeProviderEL204", "GSLR"},
    {"TVORuNFSeProviderElmar202", "GSLR", &Abrasf2, false},
    {"TVORuNFSeProviderEloTech203", "SLR"},
    {"TVORuNFSeProviderEtherium203", "GSLR", &Abrasf2DataUSA},
    {"TVORuNFSeProviderEtherium204", "GSLR"},
    {"TVORuNFSeProviderFISSLex", "L", &FISSLex},
    {"TVORuNFSeProviderFiorilli200", "GSLR"},
    {"TVORuNFSeProviderFisco203", "GSLR", &Abrasf2DataDMA},
    {"TVORuNFSeProviderFuturize202", "GSLR"},
    {"TVORuNFSeProviderGestaoISS202", "GSLR"},
    {"TVORuNFSeProviderGinfes", "LR", Abrasf1},
    {"TVORuNFSeProviderGiss204", "GSLR"},
    {"TVORuNFSeProviderGovBr", "LR", Abrasf1},
    {"TVORuNFSeProviderGovDigital200", "GSLR"},
    {"TVORuNFSeProviderGovDigital201", "GSLR"},
    {"TVORuNFSeProviderHorus", "LR", Abrasf1},
    {"TVORuNFSeProviderIPM204", "GSLR"},
    {"TVORuNFSeProviderISSCamacari201", "GSLR"},
    {"TVORuNFSeProviderISSCampinas203", "GSLR"},
    {"TVORuNFSeProviderISSCuritiba", "LR", Abrasf1},
    {"TVORuNFSeProviderISSDigital200", "GSLR"},
    {"TVORuNFSeProviderISSFortaleza", "LR", Abrasf1},
    {"TVORuNFSeProviderISSGoiania200", "GR"},
    {"TVORuNFSeProviderISSIntel", "LR", Abrasf1},
    {"TVORuNFSeProviderISSJoinville204", "LR"},
    {"TVORuNFSeProviderISSLegal203", "GSLR"},
    {"TVORuNFSeProviderISSNatal", "LR", Abrasf1},
    {"TVORuNFSeProviderISSNet", "LR", Abrasf1},
    {"TVORuNFSeProviderISSNet204", "GSLR"},
    {"TVORuNFSeProviderISSPortoVelho200", "GSLR"},
    {"TVORuNFSeProviderISSRecife", "GLR", Abrasf1},
    {"TVORuNFSeProviderISSRio", "GLR", &NotaNaRaizAbrasf1},
    {"TVORuNFSeProviderISSSJP", "LR", Abrasf1},
    {"TVORuNFSeProviderISSSalvador", "LR", Abrasf1},
    {"TVORuNFSeProviderISSVitoria200", "GSLR"},
    {"TVORuNFSeProviderISSe201", "GSLR"},
    {"TVORuNFSeProviderInfisc201", "GSLR"},
    {"TVORuNFSeProviderInfisc203", "GSLR"},
    {"TVORuNFSeProviderIsaneto203", "GSLR"},
    {"TVORuNFSeProviderKalana", "LR", Abrasf1},
    {"TVORuNFSeProviderLexsom", "LR", Abrasf1},
    {"TVORuNFSeProviderLibre204", "LR"},
    {"TVORuNFSeProviderLink3200", "GSLR"},
    {"TVORuNFSeProviderMegaSoft200", "GR"},
    {"TVORuNFSeProviderMetropolisWeb", "LR", Abrasf1},
    {"TVORuNFSeProviderMitra200", "GSLR"},
    {"TVORuNFSeProviderModernizacaoPublica202", "GSLR"},
    {"TVORuNFSeProviderNEAInformatica200", "GSLR"},
    {"TVORuNFSeProviderNFEletronica", "", nullptr, true, "não se aplica, porque a consulta por RPS devolve só o número e a situação, sem nota"},
    {"TVORuNFSeProviderNFSeBrasil", "LR", Abrasf1},
    {"TVORuNFSeProviderNotaInteligente200", "GL"},
    {"TVORuNFSeProviderPRODAUB204", "GSLR"},
    {"TVORuNFSeProviderProdata201", "GSLR"},
    {"TVORuNFSeProviderPronim", "LR", Abrasf1},
    {"TVORuNFSeProviderPronim202", "GSLR"},
    {"TVORuNFSeProviderPronim203", "GSLR"},
    {"TVORuNFSeProviderPublicSoft203", "GSLR", &Abrasf2, false},
    {"TVORuNFSeProviderPublica", "GL", &Abrasf1},
    {"TVORuNFSeProviderRLZ203", "GSLR"},
    {"TVORuNFSeProviderSH3200", "GSLR"},
    {"TVORuNFSeProviderSSInformatica203", "GSLR"},
    {"TVORuNFSeProviderSaatri201", "GSLR"},
    {"TVORuNFSeProviderSaatri203", "GSLR"},
    {"TVORuNFSeProviderSafeWeb200", "LR"},
    {"TVORuNFSeProviderSiam200", "SL"},
    {"TVORuNFSeProviderSiapNet200", "GSLR"},
    {"TVORuNFSeProviderSiapSistemas203", "GSL"},
    {"TVORuNFSeProviderSigCorp203", "GSLR"},
    {"TVORuNFSeProviderSigCorp204", "GSLR"},
    {"TVORuNFSeProviderSigep200", "GSLR"},
    {"TVORuNFSeProviderSilTecnologia", "LR", Abrasf1},
    {"TVORuNFSeProviderSilTecnologia203", "GSLR"},
    {"TVORuNFSeProviderSimplISS", "LR", Abrasf1},
    {"TVORuNFSeProviderSimplISS203", "GLR"},
    {"TVORuNFSeProviderSintese204", "GSLR"},
    {"TVORuNFSeProviderSisPMJP202", "GSLR"},
    {"TVORuNFSeProviderSmarAPD203", "GSLR"},
    {"TVORuNFSeProviderSmarAPD204", "GSLR"},
    {"TVORuNFSeProviderSpeedGov", "LR", Abrasf1},
    {"TVORuNFSeProviderSudoeste202", "GSLR"},
    {"TVORuNFSeProviderSysISS202", "GSLR"},
    {"TVORuNFSeProviderSystemPro201", "GS"},
    {"TVORuNFSeProviderTcheInfo204", "GR"},
    {"TVORuNFSeProviderTecnos201", "LR"},
    {"TVORuNFSeProviderThema", "SLR", Abrasf1},
    {"TVORuNFSeProviderTinus", "LR", Abrasf1},
    {"TVORuNFSeProviderTinus102", "LR", Abrasf1},
    {"TVORuNFSeProviderTiplan", "LR", Abrasf1},
    {"TVORuNFSeProviderTiplan203", "GSLR"},
    {"TVORuNFSeProviderTributus204", "GSLR"},
    {"TVORuNFSeProviderVersaTecnologia200", "GSLR"},
    {"TVORuNFSeProviderVersaTecnologia201", "GSLR"},
    {"TVORuNFSeProviderVersaTecnologia202", "GSLR"},
    {"TVORuNFSeProviderVirtual202", "GSLR"},
    {"TVORuNFSeProviderWebISS", "LR", Abrasf1},
    {"TVORuNFSeProviderWebISS202", "GSLR"},
    {"TVORuNFSeProvidereReceita202", "GSLR"},
    {"TVORuNFSeProviderfintelISS200", "GSLR"},
    {"TVORuNFSeProviderfintelISS202", "GSLR"},
    {"TVORuNFSeProviderfintelISS204", "GSLR"},
    {"TVORuNFSeProvidergeNFe", "LR", Abrasf1},
    {"TVORuNFSeProvideriiBrasil204", "SL"},
    NaoSeAplica("TVORuNFSeProviderAspec", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderAssessorPublico", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderCTAConsult", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderGoverna", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderISSCambe", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderISSLencois", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderISSMap", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderInfisc", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderInfisc101", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderSiappa", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderSimple", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProviderSmart4", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProvidereGoverneISS", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    NaoSeAplica("TVORuNFSeProvidereISS", "os passos de leitura do seu leiaute não procuram na lista a nota devolvida pelo RPS"),
    Propria("TVORuNFSeProviderAgili",
            {{TMetodo::tmGerar, "<GerarNfseResposta>" + NfseAgili("5551", "999") + "</GerarNfseResposta>", false},
             {TMetodo::tmConsultarLote,
              "<ConsultarLoteRpsResposta><ListaNfse>" + NfseAgili("5551", "999") + NfseAgili("5552", "") +
                  "</ListaNfse></ConsultarLoteRpsResposta>", false},
             {TMetodo::tmConsultarNFSePorRps,
              "<ConsultarNfseRpsResposta>" + NfseAgili("5551", "999") + "</ConsultarNfseRpsResposta>", false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderAgili>>),
    Propria("TVORuNFSeProviderCTA200",
            {{TMetodo::tmRecepcionar,
              "<a><Nfse><NumeroNFSe>5551</NumeroNFSe><IdentificacaoRps><Numero>999</Numero></IdentificacaoRps></Nfse>"
              "<Nfse><NumeroNFSe>5552</NumeroNFSe></Nfse></a>", false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderCTA200>>),
    Propria("TVORuNFSeProviderConam",
            {{TMetodo::tmConsultarLote,
              "<ws_nfe.CONSULTANOTASPROTOCOLOResponse xmlns=\"NFe\"><Sdt_consultanotasprotocoloout><XML_Notas>"
              "<Reg20><Reg20Item><NumNf>5551</NumNf><DtEmi>01/04/2024</DtEmi><NumRps>999</NumRps><SerRps>A</SerRps>"
              "</Reg20Item></Reg20><Reg20><Reg20Item><NumNf>5552</NumNf><DtEmi>01/04/2024</DtEmi></Reg20Item></Reg20>"
              "</XML_Notas></Sdt_consultanotasprotocoloout></ws_nfe.CONSULTANOTASPROTOCOLOResponse>"}}),
    Propria("TVORuNFSeProviderBauhaus", {{TMetodo::tmConsultarNFSePorRps, NotaJson("5551", "999"), false}}),
    Propria("TVORuNFSeProviderXTRTecnologia", {{TMetodo::tmConsultarNFSePorRps, NotaJson("5551", "999"), false}}),
    Propria("TVORuNFSeProviderGeisWeb",
            {{TMetodo::tmRecepcionarSincrono,
              "<EnviaLoteRpsResposta><Nfse><IdentificacaoNfse><NumeroNfse>5551</NumeroNfse><NumeroRps>999</NumeroRps>"
              "</IdentificacaoNfse></Nfse><Nfse><IdentificacaoNfse><NumeroNfse>5552</NumeroNfse></IdentificacaoNfse>"
              "</Nfse></EnviaLoteRpsResposta>"},
             {TMetodo::tmConsultarLote,
              "<ConsultaLoteRpsResposta><Rps><IdentificacaoNfse><NumeroNfse>5551</NumeroNfse></IdentificacaoNfse>"
              "<IdentificacaoRps><NumeroRps>999</NumeroRps></IdentificacaoRps></Rps><Rps><IdentificacaoNfse>"
              "<NumeroNfse>5552</NumeroNfse></IdentificacaoNfse></Rps></ConsultaLoteRpsResposta>"}}),
    Propria("TVORuNFSeProviderGiap", {{TMetodo::tmRecepcionar, NotaGiap(), false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderGiap>>),
    Propria("TVORuNFSeProviderIntertec", {{TMetodo::tmRecepcionar, NotaGiap(), false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderIntertec>>),
    Propria("TVORuNFSeProviderIPM",
            {{TMetodo::tmGerar, "<retorno>" + NfseIPM("5551", "999") + NfseIPM("5552", "") + "</retorno>", false},
             {TMetodo::tmConsultarLote, "<retorno>" + NfseIPM("5551", "999") + "</retorno>", false},
             {TMetodo::tmConsultarNFSePorRps, "<retorno>" + NfseIPM("5551", "999") + "</retorno>", false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderIPM>>),
    Propria("TVORuNFSeProviderIPM101",
            {{TMetodo::tmGerar, "<retorno>" + NfseIPM("5551", "999") + NfseIPM("5552", "") + "</retorno>", false},
             {TMetodo::tmConsultarLote, "<retorno>" + NfseIPM("5551", "999") + "</retorno>", false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderIPM101>>),
    Propria("TVORuNFSeProviderRLZ",
            {{TMetodo::tmGerar, "<notas><nota><numero>5551</numero><data>2024-04-01</data></nota></notas>"}}),
    Propria("TVORuNFSeProviderSigISS", {{TMetodo::tmConsultarNFSe, DadosNotaSigISS(), true, &ConsultarPorNumero}}),
    Propria("TVORuNFSeProviderSigISS101", {{TMetodo::tmConsultarNFSe, DadosNotaSigISS(), true, &ConsultarPorNumero}}),
    Propria("TVORuNFSeProviderSigISS103",
            {{TMetodo::tmConsultarNFSe,
              "<ConsultarNfseServicoPrestadoResponse><RetornoNota><EspelhoNfse><Nfse><IdentificacaoNfse><Numero>5551"
              "</Numero></IdentificacaoNfse><DadosNfse><RpsNumero>999</RpsNumero></DadosNfse></Nfse></EspelhoNfse>"
              "</RetornoNota></ConsultarNfseServicoPrestadoResponse>", true, &ConsultarPorNumero}}),
    Propria("TVORuNFSeProviderSigISSWeb",
            {{TMetodo::tmGerar,
              "<retorno><numero_nf>5551</numero_nf><codigo>CV5551</codigo><rps>999</rps><serie_rps>A</serie_rps>"
              "<data_emissao>01/04/2024</data_emissao></retorno>", false}},
            &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderSigISSWeb>>),
    Propria("TVORuNFSeProviderSmarAPD",
            {{TMetodo::tmConsultarLote,
              "<ConsultarLoteResponse><return><tbnfd><nfdok numeronfd=\"5551\"><NewDataSet><NOTA_FISCAL><NumeroNota>5551"
              "</NumeroNota><NumeroRps>999</NumeroRps></NOTA_FISCAL></NewDataSet></nfdok></tbnfd><tbnfd><nfdok "
              "numeronfd=\"5552\"><NewDataSet><NOTA_FISCAL><NumeroNota>5552</NumeroNota></NOTA_FISCAL></NewDataSet>"
              "</nfdok></tbnfd></return></ConsultarLoteResponse>"}}),
    Propria("TVORuNFSeProviderWebFisco", {{TMetodo::tmConsultarNFSePorRps, ItemWebFisco(), true, &ConsultarRpsNaPrefeitura}}),
    Propria("TVORuNFSeProviderFacundo", {{TMetodo::tmConsultarNFSePorRps, ItemWebFisco(), true, &ConsultarRpsNaPrefeitura}}),
    Propria("TVORuNFSeProviderFGMaiss", {{TMetodo::tmConsultarNFSePorRps, ItemWebFisco(), true, &ConsultarRpsNaPrefeitura}}),
    Propria("TVORuNFSeProviderPriMax", {{TMetodo::tmConsultarNFSePorRps, ItemWebFisco(), true, &ConsultarRpsNaPrefeitura}}),
    Propria("TVORuNFSeProviderSam", {{TMetodo::tmConsultarNFSePorRps, ItemWebFisco(), true, &ConsultarRpsNaPrefeitura}}),
    Propria("TVORuNFSeProviderPrescon",
            {{TMetodo::tmConsultarNFSePorRps,
              "<nfe><NfeCabecario><numeroNota>5551</numeroNota><dataEmissao>01/04/2024 10:00:00</dataEmissao>"
              "</NfeCabecario></nfe>", false, &ConsultarRpsComCodigo}}),
    Propria("TVORuNFSeProviderISSDSF", {{TMetodo::tmConsultarNFSePorRps, NotaDSF("RetornoConsultaNFSeRPS", "NotasConsultadas")},
                                        {TMetodo::tmConsultarNFSe, NotaDSF("RetornoConsultaNotas", "Notas"), true,
                                         &ConsultarPeriodo}}),
    Propria("TVORuNFSeProviderISSCampinas",
            {{TMetodo::tmConsultarNFSePorRps, NotaDSF("RetornoConsultaNFSeRPS", "NotasConsultadas")},
             {TMetodo::tmConsultarNFSe, NotaDSF("RetornoConsultaNotas", "Notas"), true, &ConsultarPeriodo}}),
    Propria("TVORuNFSeProviderSiat",
            {{TMetodo::tmConsultarNFSe, NotaDSF("RetornoConsultaNotas", "Notas"), true, &ConsultarPeriodo}}),
    Propria("TVORuNFSeProviderISSSaoPaulo",
            {{TMetodo::tmConsultarNFSePorRps, NotasSaoPaulo(), false}}),
    // The batch and RPS consults only complete the list's RPS with what the
    // service returns (a return that names no RPS of the list completes
    // nothing); the consult by number loads the notes it returns.
    NaoSeAplica("TVORuNFSeProviderEL",
                "os passos de leitura só completam, com os dados devolvidos, o RPS que a lista já tem: o retorno não "
                "traz a nota inteira"),
    Propria("TVORuNFSeProviderEquiplano",
            {{TMetodo::tmConsultarNFSe,
              "<es:esConsultarNfseResposta xmlns:es=\"urn:teste:esnfs\"><listaNfse><nfse><nfse><nrNfse>5551</nrNfse>"
              "<cdAutenticacao>CV5551</cdAutenticacao><nrRps>999</nrRps></nfse></nfse><nfse><nfse><nrNfse>5552"
              "</nrNfse></nfse></nfse></listaNfse></es:esConsultarNfseResposta>", true, &ConsultarPorNumero}}),
    Propria("TVORuNFSeProviderISSBarueri",
            {{TMetodo::tmConsultarLote, ArquivoRetornoBarueri(), true,
              [](nfse::TVORuNFSe& n) { n.ConsultarLoteRps("RET_42.txt"); }, {"ABCD1234EFGH"}}}),
    Propria("TVORuNFSeProviderSoftPlan",
            {{TMetodo::tmCancelarNFSe,
              "<xmlNfpse><identificacao>5551</identificacao><dataCancelamento>2024-04-02</dataCancelamento>"
              "</xmlNfpse>", false, &CancelarSoftPlan}}),
    NaoSeAplica("TVORuNFSeProviderPadraoNacional",
                "o provedor nacional lê os endereços da sua própria seção da tabela, não do município de teste: a nota "
                "devolvida sem par é conferida nos testes do provedor nacional"),
  };
  return linhas;
}

inline const TLinha* LinhaDe(const std::string& AClasse) {
  for (const TLinha& l : Tabela())
    if (l.Classe == AClasse) return &l;
  return nullptr;
}

// The class on the test municipality as the sweeps of returned notes run
// it: no client certificate, the sweep's RPS writer where its row gives one.
inline testnfse::TCasoDialeto CasoDaLinha(const testnfse::TClasseVarrida& AClasse) {
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(AClasse);
  caso.CertificadoCliente = false;
  if (const TLinha* linha = LinhaDe(AClasse.Classe)) caso.Criador = linha->Criador;
  return caso;
}

// The operation run on the component against the answer given (escaped
// as the text of the reply's body when AEscapada; with AMensagem, the code
// of a message of the service the response must report): each note
// the answer returns is in the list afterwards (its number read, or its
// number in the note's XML), saved, or named by an error row.
inline void ConferirOperacao(testnfse::AmbienteDialeto& a, TMetodo AMetodo, const std::string& ACorpo, bool AEnvelope,
                             const std::function<void(nfse::TVORuNFSe&)>& AExecutar,
                             std::vector<std::string> ANotas = {}, bool AEscapada = false,
                             const std::string& AMensagem = {}) {
  // Escaped: the answer as the text of the body (or as the whole reply).
  const std::string falha = respostas_da_varredura::Executar(a, AEscapada ? testnfse::Escapado(ACorpo) : ACorpo,
                                                             AEnvelope, AMetodo, AExecutar);
  ASSERT_TRUE(falha.empty()) << falha;
  const std::vector<std::string> erros = testnfse::Linhas(testnfse::RespostaDaOperacao(a.nfse, AMetodo).Erros);
  const auto nomeado = [&](const std::string& ATexto) {
    return std::any_of(erros.begin(), erros.end(),
                       [&](const std::string& e) { return e.find(ATexto) != std::string::npos; });
  };
  if (!AMensagem.empty()) {
    EXPECT_TRUE(nomeado(AMensagem)) << "mensagem perdida: " << ::testing::PrintToString(erros);
  }
  const std::vector<std::string> notas = ANotas.empty() ? NotasDaResposta(ACorpo) : ANotas;
  ASSERT_FALSE(notas.empty());
  for (const std::string& numero : notas) {
    if (const nfse::TNotaFiscal* nota = respostas_da_varredura::NotaQueTraz(a.nfse, numero)) {
      EXPECT_FALSE(respostas_da_varredura::ArquivoDaNota(nota->NomeArq).empty())
          << "nota " << numero << " não gravada: " << nota->NomeArq;
      continue;
    }
    EXPECT_TRUE(nomeado(numero)) << "nota " << numero
                                 << " perdida sem erro que a nomeie: " << ::testing::PrintToString(erros);
  }
}

}  // namespace notas_devolvidas
