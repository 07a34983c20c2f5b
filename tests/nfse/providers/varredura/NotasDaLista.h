#pragma once
// The replies with several notes the sweeps over every provider class send:
// for each class that reads several notes from one reply, the operations
// that do it (the download window's consults first) and how its service
// writes a list of notes, each note given by its numbers, series, issuer and
// issue date; the other classes with the reason they read one note at most.
// ExecutarLista runs one operation against such a reply; the sweeps check
// what became of every note.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RespostasDaVarredura.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/CTA.h"
#include "nfse/providers/proprios/IPM.h"
#include "platform/DateTime.h"
#include "nfse/support/VarreduraClasses.h"
#include "platform/Text.h"

namespace notas_da_lista {

using nfse::TMetodo;

using respostas_da_varredura::Emissao;
using respostas_da_varredura::NotaAbrasf1;
using respostas_da_varredura::NotaAbrasf2;
using respostas_da_varredura::NotasDe;
using respostas_da_varredura::RespostaAbrasf;
using respostas_da_varredura::TDatas;
using respostas_da_varredura::TNotaLista;
using respostas_da_varredura::TNotasLista;
using respostas_da_varredura::TRpsAbrasf2;

// The operations of a row, one letter each: T the services taken by period
// and P the notes issued in a period (the download window's consults), L
// the batch consult, S the synchronous batch, A the asynchronous batch, G
// the direct issue.
inline TMetodo MetodoDaLetra(char AOperacao) {
  switch (AOperacao) {
    case 'T': return TMetodo::tmConsultarNFSeServicoTomado;
    case 'P': return TMetodo::tmConsultarNFSe;
    case 'L': return TMetodo::tmConsultarLote;
    case 'S': return TMetodo::tmRecepcionarSincrono;
    case 'A': return TMetodo::tmRecepcionar;
    default: return TMetodo::tmGerar;
  }
}

// How a row's service answers an operation with the notes given: the body of
// its reply, with the issue dates the layout writes.
using TResposta = std::string (*)(char AOperacao, const TNotasLista& ANotas, const TDatas& AData);

// ---- ABRASF layouts --------------------------------------------------------------------------------------

inline std::string Abrasf2(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  return RespostaAbrasf(MetodoDaLetra(AOperacao), "http://www.abrasf.org.br/nfse.xsd",
                        NotasDe<NotaAbrasf2<>>(ANotas, AData));
}
inline std::string Abrasf1(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  return RespostaAbrasf(MetodoDaLetra(AOperacao), "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
                        NotasDe<NotaAbrasf1>(ANotas, AData));
}
// The competence written day first too (Fisco, NFSeBrasil).
inline std::string CompetenciaDMA(std::string AResposta) {
  return platform::ReplaceAll(AResposta, "<Competencia>2024-04-01<", "<Competencia>01/04/2024<");
}
inline std::string Abrasf2DMA(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  return CompetenciaDMA(Abrasf2(AOperacao, ANotas, AData));
}
inline std::string Centi(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  return RespostaAbrasf(MetodoDaLetra(AOperacao), "http://www.centi.com.br/files/nfse.xsd",
                        NotasDe<NotaAbrasf2<TRpsAbrasf2::TextoNaInfNfse>>(ANotas, AData));
}
inline std::string ISSJoinville(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  return RespostaAbrasf(MetodoDaLetra(AOperacao), "http://www.abrasf.org.br/nfse.xsd",
                        NotasDe<NotaAbrasf2<TRpsAbrasf2::NumeroRpsNaInfNfse>>(ANotas, AData));
}
// DataSmart: the notes of the range consult and of the issue right under
// the answer's root.
inline std::string DataSmart(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  const std::string raiz = AOperacao == 'P' ? "ConsultarNfseFaixaResposta" : "GerarNfseResposta";
  return "<" + raiz + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + NotasDe<NotaAbrasf2<>>(ANotas, AData) + "</" +
         raiz + ">";
}
// FISSLex: the list inside the consult's own answer element.
inline std::string FISSLex(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  const std::string lista = "<ListaNfse>" + NotasDe<NotaAbrasf1>(ANotas, AData) + "</ListaNfse>";
  if (AOperacao == 'L')
    return "<ConsultarLoteRpsResponse><SituacaoLoteRps>4</SituacaoLoteRps><Consultarloterpsresposta>" + lista +
           "</Consultarloterpsresposta></ConsultarLoteRpsResponse>";
  return "<ConsultarNfseResponse><Consultarnfseresposta>" + lista + "</Consultarnfseresposta></ConsultarNfseResponse>";
}
// NFSeBrasil: the batch's notes, each in "nota"/"xml" of its answer; the
// consult's in the ABRASF 1.00 list; the dates day first.
inline std::string NFSeBrasil(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  if (AOperacao != 'L') return CompetenciaDMA(Abrasf1(AOperacao, ANotas, AData));
  std::string notas;
  for (const TNotaLista& n : ANotas) notas += "<nota><xml>" + NotaAbrasf1(n, AData) + "</xml></nota>";
  return "<a><RespostaLoteRps><status>4</status><notas>" + notas + "</notas></RespostaLoteRps></a>";
}

// ---- Own layouts ------------------------------------------------------------------------------------------

inline std::string Escapada(const std::string& AXml) { return testnfse::Escapado(AXml); }

// Agili: the notes of the batch consult in "ListaNfse", the issuer and RPS
// in the declaration.
inline std::string Agili(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<Nfse><Numero>" + n.Numero + "</Numero><DataEmissao>" + Emissao(n, AData) +
             "</DataEmissao><DeclaracaoPrestacaoServico><IdentificacaoPrestador><CpfCnpj><Cnpj>" + n.Cnpj +
             "</Cnpj></CpfCnpj><InscricaoMunicipal>" + n.InscricaoMunicipal +
             "</InscricaoMunicipal></IdentificacaoPrestador><Rps><IdentificacaoRps><Numero>" + n.Rps +
             "</Numero><Serie>" + n.Serie + "</Serie></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico></Nfse>";
  return "<ConsultarLoteRpsResposta><ListaNfse>" + notas + "</ListaNfse></ConsultarLoteRpsResposta>";
}

// The flat upper-case notes of AssessorPublico and Smart4, escaped in the
// answer's "Mensagem".
inline std::string NotasPlanas(const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<NOTA><COD>" + n.Numero + "</COD><SEQUENCIA>" + n.Rps + "</SEQUENCIA><PRESTCPFCNPJ>" + n.Cnpj +
             "</PRESTCPFCNPJ><PRESTCODMOBILIARIO>" + n.InscricaoMunicipal + "</PRESTCODMOBILIARIO><DATAEMISSAO>" +
             Emissao(n, AData) + "</DATAEMISSAO><HORAEMISSAO>10:00:00</HORAEMISSAO></NOTA>";
  return "<Mensagem>" + Escapada("<NFSE>" + notas + "</NFSE>") + "</Mensagem>";
}
inline std::string AssessorPublico(char, const TNotasLista& ANotas, const TDatas& AData) {
  return "<Nfse.ExecuteResponse xmlns=\"nfse\">" + NotasPlanas(ANotas, AData) + "</Nfse.ExecuteResponse>";
}
inline std::string Smart4(char, const TNotasLista& ANotas, const TDatas& AData) {
  return "<ns1:ExecuteResponse xmlns:ns1=\"https://nfse.teste.gov.br/ws\">" + NotasPlanas(ANotas, AData) +
         "</ns1:ExecuteResponse>";
}

// CTA: the notes right under the answer's root.
inline std::string CTA(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<Nfse><NumeroNFSe>" + n.Numero + "</NumeroNFSe><DataEmissaoNFSe>" + Emissao(n, AData) +
             "</DataEmissaoNFSe><CodigoVerificacao>CV" + n.Numero + "</CodigoVerificacao><IdentificacaoRps><Numero>" +
             n.Rps + "</Numero><Serie>" + n.Serie + "</Serie></IdentificacaoRps><CnpjPrestador>" + n.Cnpj +
             "</CnpjPrestador></Nfse>";
  return "<a>" + notas + "</a>";
}

// Conam: each note a "Reg20" of the protocol's notes.
inline std::string Conam(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<Reg20><Reg20Item><NumNf>" + n.Numero + "</NumNf><DtEmi>" + Emissao(n, AData) + "</DtEmi><NumRps>" +
             n.Rps + "</NumRps><SerRps>" + n.Serie + "</SerRps><CpfCnpjPre>" + n.Cnpj + "</CpfCnpjPre><CodCadBic>" +
             n.InscricaoMunicipal + "</CodCadBic></Reg20Item></Reg20>";
  return "<ws_nfe.CONSULTANOTASPROTOCOLOResponse xmlns=\"NFe\"><Sdt_consultanotasprotocoloout><XML_Notas>" + notas +
         "</XML_Notas></Sdt_consultanotasprotocoloout></ws_nfe.CONSULTANOTASPROTOCOLOResponse>";
}

// Equiplano: the consult's list of notes.
inline std::string Equiplano(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<nfse><nfse><nrNfse>" + n.Numero + "</nrNfse><cdAutenticacao>CV" + n.Numero +
             "</cdAutenticacao><dtEmissaoNfs>" + Emissao(n, AData) + "</dtEmissaoNfs><nrRps>" + n.Rps +
             "</nrRps><nrEmissorRps>" + n.Serie + "</nrEmissorRps><prestador><nrDocumento>" + n.Cnpj +
             "</nrDocumento><nrInscricaoMunicipal>" + n.InscricaoMunicipal +
             "</nrInscricaoMunicipal></prestador></nfse></nfse>";
  return "<es:esConsultarNfseResposta xmlns:es=\"urn:teste:esnfs\"><listaNfse>" + notas +
         "</listaNfse></es:esConsultarNfseResposta>";
}

// GeisWeb: the batch consult's notes, each with its identification.
inline std::string GeisWeb(char AOperacao, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  const std::string elemento = AOperacao == 'L' ? "Rps" : "Nfse";
  for (const TNotaLista& n : ANotas)
    notas += "<" + elemento + "><IdentificacaoNfse><NumeroNfse>" + n.Numero + "</NumeroNfse><NumeroRps>" + n.Rps +
             "</NumeroRps></IdentificacaoNfse><DataEmissao>" + Emissao(n, AData) +
             "</DataEmissao><PrestadorServico><IdentificacaoPrestador><CnpjCpf>" + n.Cnpj + "</CnpjCpf><InscricaoMunicipal>" +
             n.InscricaoMunicipal + "</InscricaoMunicipal></IdentificacaoPrestador></PrestadorServico></" + elemento + ">";
  return AOperacao == 'L' ? "<ConsultaLoteRpsResposta>" + notas + "</ConsultaLoteRpsResposta>"
                          : "<EnviaLoteRpsResposta>" + notas + "</EnviaLoteRpsResposta>";
}

// IPM: the documents, one "nfse" each.
inline std::string IPM(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<nfse><nf><numero_nfse>" + n.Numero + "</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>" +
             Emissao(n, AData) + "</data_nfse><hora_nfse>10:00:00</hora_nfse><cod_verificador_autenticidade>CV" +
             n.Numero + "</cod_verificador_autenticidade></nf><prestador><cpfcnpj>" + n.Cnpj +
             "</cpfcnpj></prestador><rps><nro_recibo_provisorio>" + n.Rps + "</nro_recibo_provisorio><serie_recibo_provisorio>" +
             n.Serie + "</serie_recibo_provisorio></rps></nfse>";
  return "<retorno>" + notas + "</retorno>";
}

// Infisc (own layout): the range consult's notes.
inline std::string Infisc(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<NFS-e><infNFSe><Id><cNFS-e>" + n.Numero + "</cNFS-e><nNFS-e>" + n.Numero + "</nNFS-e><dEmi>" +
             Emissao(n, AData) + "</dEmi></Id><prest><CNPJ>" + n.Cnpj + "</CNPJ><IM>" + n.InscricaoMunicipal +
             "</IM></prest></infNFSe></NFS-e>";
  return "<resPedidoLoteNFSe xmlns=\"http://ws.pc.gif.com.br/\"><sit>100</sit>" + notas + "</resPedidoLoteNFSe>";
}

// ISSBarueri: the notes received in a period, each a "CompNfe".
inline std::string ISSBarueri(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<CompNfe><Nfe><InfNFe><NumeroNfe>" + n.Numero + "</NumeroNfe><DataEmissao>" + Emissao(n, AData) +
             "</DataEmissao><Rps><IdentificacaoRps><Numero>" + n.Rps + "</Numero><Serie>" + n.Serie +
             "</Serie></IdentificacaoRps></Rps><PrestadorServico><IdentificacaoPrestador><CpfCnpj><Cnpj>" + n.Cnpj +
             "</Cnpj></CpfCnpj></IdentificacaoPrestador></PrestadorServico></InfNFe></Nfe></CompNfe>";
  return "<ConsultaNFeRecebidaPeriodoResponse xmlns=\"http://www.barueri.sp.gov.br/nfe\"><ListaNfe>" + notas +
         "</ListaNfe></ConsultaNFeRecebidaPeriodoResponse>";
}

// ISSCambe: every mirror of the period.
inline std::string ISSCambe(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<DadosNFSe><EspelhoXML><NFSe><identificacaoNFSe><numero>" + n.Numero +
             "</numero><codigoVerificacao>CV" + n.Numero + "</codigoVerificacao><dataEmissao>" + Emissao(n, AData) +
             "</dataEmissao></identificacaoNFSe><dadosNFSe><dadosPrestador><prestadorCMC>" + n.InscricaoMunicipal +
             "</prestadorCMC><prestadorCNPJ>" + n.Cnpj +
             "</prestadorCNPJ></dadosPrestador></dadosNFSe></NFSe></EspelhoXML></DadosNFSe>";
  return "<ns2:ConsultarNFSeResponse xmlns:ns2=\"https://nfse.teste.gov.br/ws\"><ns2:ListaDadosNFSeInfo>" + notas +
         "</ns2:ListaDadosNFSeInfo></ns2:ConsultarNFSeResponse>";
}

// The DSF family: the notes between two dates.
inline std::string ISSDSF(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<Nota><NumeroNota>" + n.Numero + "</NumeroNota><CodigoVerificacao>CV" + n.Numero +
             "</CodigoVerificacao><DataProcessamento>" + Emissao(n, AData) + "</DataProcessamento><NumeroRPS>" + n.Rps +
             "</NumeroRPS><SerieRPS>" + n.Serie + "</SerieRPS><InscricaoMunicipalPrestador>" + n.InscricaoMunicipal +
             "</InscricaoMunicipalPrestador><CPFCNPJPrestador>" + n.Cnpj + "</CPFCNPJPrestador></Nota>";
  return "<RetornoConsultaNotas><Cabecalho><Sucesso>true</Sucesso></Cabecalho><Notas>" + notas +
         "</Notas></RetornoConsultaNotas>";
}

// São Paulo: the notes issued in a period.
inline std::string ISSSaoPaulo(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<NFe xmlns=\"\"><ChaveNFe><InscricaoPrestador>" + n.InscricaoMunicipal + "</InscricaoPrestador><NumeroNFe>" +
             n.Numero + "</NumeroNFe><CodigoVerificacao>CV" + n.Numero + "</CodigoVerificacao></ChaveNFe><DataEmissaoNFe>" +
             Emissao(n, AData) + "</DataEmissaoNFe><ChaveRPS><InscricaoPrestador>" + n.InscricaoMunicipal +
             "</InscricaoPrestador><SerieRPS>" + n.Serie + "</SerieRPS><NumeroRPS>" + n.Rps +
             "</NumeroRPS></ChaveRPS><CPFCNPJPrestador><CNPJ>" + n.Cnpj + "</CNPJ></CPFCNPJPrestador></NFe>";
  return "<RetornoConsulta xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>"
         "true</Sucesso></Cabecalho>" + notas + "</RetornoConsulta>";
}

// RLZ (own layout): the month's notes.
inline std::string RLZ(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<nota><numero>" + n.Numero + "</numero><data>" + Emissao(n, AData) + "</data><codigoverificacao>CV" +
             n.Numero + "</codigoverificacao></nota>";
  return "<notas>" + notas + "</notas>";
}

// Siappa: each note in an element of the consult's answer.
inline std::string Siappa(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<Sdt_ws_003_out_cons_nfse_token><ws_003_out_status_retorno>S</ws_003_out_status_retorno>"
             "<ws_003_out_nfse_numero>" + n.Numero + "</ws_003_out_nfse_numero><ws_003_out_nfse_data_hora>" +
             Emissao(n, AData) + "</ws_003_out_nfse_data_hora><ws_003_out_nfse_cod_validacao>CV" + n.Numero +
             "</ws_003_out_nfse_cod_validacao></Sdt_ws_003_out_cons_nfse_token>";
  return "<ws_003.ExecuteResponse>" + notas + "</ws_003.ExecuteResponse>";
}

// Simple: the notes of a period.
inline std::string Simple(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<Nota><sContribuinte>" + n.Cnpj + "</sContribuinte><iRecibo>" + n.Rps + "</iRecibo><iNota>" + n.Numero +
             "</iNota><sSerie>" + n.Serie + "</sSerie><dDataEmissao>" + Emissao(n, AData) +
             "</dDataEmissao><sCodigoVerificador>CV" + n.Numero + "</sCodigoVerificador></Nota>";
  return "<ListarNotasResponse xmlns=\"http://tempuri.org/\"><ListarNotasResult>" + notas +
         "</ListarNotasResult></ListarNotasResponse>";
}

// SmarAPD (own layout): the batch's notes, one "tbnfd" each.
inline std::string SmarAPD(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<tbnfd><nfdok numeronfd=\"" + n.Numero + "\"><NewDataSet><NOTA_FISCAL><NumeroNota>" + n.Numero +
             "</NumeroNota><DataEmissao>" + Emissao(n, AData) + "</DataEmissao><NumeroRps>" + n.Rps +
             "</NumeroRps></NOTA_FISCAL></NewDataSet></nfdok></tbnfd>";
  return "<ConsultarLoteResponse><return>" + notas + "</return></ConsultarLoteResponse>";
}

// EL (own layout): the batch's notes, each completing the RPS of the list.
inline std::string EL(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<nfeRpsNotaFiscal><idNota>ID" + n.Numero + "</idNota><numero>" + n.Numero + "</numero><dataProcessamento>" +
             Emissao(n, AData) + "</dataProcessamento><rpsNumero>" + n.Rps + "</rpsNumero></nfeRpsNotaFiscal>";
  return "<ns2:resposta xmlns:ns2=\"http://www.el.com.br/nfse/xsd/el-nfse.xsd\"><return><notasFiscais>" + notas +
         "</notasFiscais></return></ns2:resposta>";
}

// NFEletronica: the consult's notes, escaped in its result.
inline std::string NFEletronica(char, const TNotasLista& ANotas, const TDatas& AData) {
  std::string notas;
  for (const TNotaLista& n : ANotas)
    notas += "<NFSE><NF><Numero>" + n.Numero + "</Numero><Data_Emissao>" + Emissao(n, AData) +
             "</Data_Emissao><Referencia>" + n.Rps + "</Referencia></NF></NFSE>";
  return "<ConsultaXmlNotaResponse xmlns=\"http://www.nfeletronica.com.br/ws_nf/WS_NF_Serv.asmx\"><ConsultaXmlNotaResult>" +
         Escapada("<XML>" + notas + "</XML>") + "</ConsultaXmlNotaResult></ConsultaXmlNotaResponse>";
}

// ---- The table ----------------------------------------------------------------------------------------------

// The issue dates of the ABRASF layouts: as the schemas write them, and a
// date written day first, which they do not read; the layout's dates are
// xsd dates, which it may write in any of their forms.
inline const TDatas kDatasAbrasf{"2024-04-01T10:00:00", "05/03/2024", true};
// Dates written day first, and month first (Etherium 2.03), with a date
// that is none either way.
inline const TDatas kDatasDMA{"01/04/2024", "31/13/2024"};
inline const TDatas kDatasMDA{"04/01/2024", "31/13/2024"};
// Dates without the time, in the schemas' form and day first.
inline const TDatas kDatasData{"2024-04-01", "05/03/2024", true};
// A layout whose notes carry no date.
inline const TDatas kSemData{};

struct TLinha {
  std::string Classe;
  // The operations that read several notes from one reply.
  std::string Operacoes;
  TResposta Resposta = &Abrasf2;
  // The service answers in a SOAP envelope (false: the answer is the body).
  bool Envelope = true;
  TDatas Datas = kDatasAbrasf;
  // Why the class reads one note at most (no operation given).
  std::string NaoSeAplica;
  // The class with the sweep's RPS writer (ComRpsDaVarredura), for a layout
  // whose own writer is not defined.
  nfse::TCriadorProvedorNFSe Criador = nullptr;
  // How an operation runs, where not as the harness runs it (given the
  // reply's notes, for a layout that completes the RPS of the list).
  std::function<void(nfse::TVORuNFSe&, char, const TNotasLista&)> Executar = nullptr;
  // The class saves the notes it reads (false: its reply steps keep them in
  // the list only).
  bool Grava = true;
  // The class's reader takes a date it cannot read as none: the note is read
  // all the same, without an error.
  bool DataToleravel = false;
};

// The consult of the notes issued between two dates (the DSF family, RLZ).
inline void ConsultarPeriodo(nfse::TVORuNFSe& n, char, const TNotasLista&) {
  respostas_da_varredura::ConsultarPeriodo(n);
}
// Siappa's consult of a note, with the fields it asks.
inline void ConsultarNotaSiappa(nfse::TVORuNFSe& n, char, const TNotasLista&) {
  nfse::TInfConsultaNFSe c;
  c.tpConsulta = nfse::TtpConsulta::tcPorNumero;
  c.DataInicial = platform::EncodeDate(2024, 4, 1);
  c.NumeroIniNFSe = "5551";
  c.CodServ = "0107";
  c.CodVerificacao = "CV5551";
  n.ConsultarNFSeGenerico(c);
}
// EL's batch consult completes the RPS the list holds: the list holds the
// RPS of the reply's notes first.
inline void ConsultarLoteComRps(nfse::TVORuNFSe& n, char, const TNotasLista& ANotas) {
  for (const TNotaLista& nota : ANotas) {
    bool tem = false;
    for (int i = 0; i < n.NotasFiscais().Count(); ++i)
      tem = tem || n.NotasFiscais().Items(i).NFSe().IdentificacaoRps.Numero == nota.Rps;
    if (tem) continue;
    nfse::TNotaFiscal& rps = n.NotasFiscais().New();
    rps.NFSe().IdentificacaoRps.Numero = nota.Rps;
    rps.NFSe().IdentificacaoRps.Serie = nota.Serie;
    rps.XmlRps = "<Rps><Id>" + nota.Rps + "</Id><Tipo>1</Tipo></Rps>";
  }
  n.ConsultarLoteRps("P-778");
}

inline TLinha NaoSeAplica(const std::string& AClasse, const std::string& APorque) {
  return {.Classe = AClasse, .NaoSeAplica = "não se aplica, porque " + APorque};
}

inline const std::vector<TLinha>& Tabela() {
  static const std::vector<TLinha> linhas{
    {"TVORuNFSeProvider4R200", "L", &Abrasf2},
    {"TVORuNFSeProviderABase201", "L", &Abrasf2},
    {"TVORuNFSeProviderADPM203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderAEG202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderAbaco", "PL", &Abrasf1},
    {"TVORuNFSeProviderAbaco101", "PL", &Abrasf1},
    {"TVORuNFSeProviderAbaco204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderActcon201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderActcon202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderAdm201", "L", &Abrasf2},
    {"TVORuNFSeProviderAsten202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderBHISS", "LG", &Abrasf1},
    {"TVORuNFSeProviderBetha", "PL", &Abrasf1},
    {"TVORuNFSeProviderBetha202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderCIGA", "PL", &Abrasf1},
    {.Classe = "TVORuNFSeProviderCenti202", .Operacoes = "G", .Resposta = &Centi, .Envelope = false},
    {"TVORuNFSeProviderCitta203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderContass", "PL", &Abrasf1},
    {"TVORuNFSeProviderCoplan201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderDBSeller", "PL", &Abrasf1},
    {"TVORuNFSeProviderDBSeller204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderDSF", "PL", &Abrasf1},
    {"TVORuNFSeProviderDSF200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderDSF203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderDataSmart202", "PG", &DataSmart},
    {"TVORuNFSeProviderDeISS203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderDesenvolve203", "L", &Abrasf2},
    {"TVORuNFSeProviderDigifred200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderEL204", "TPL", &Abrasf2},
    {.Classe = "TVORuNFSeProviderElmar202", .Operacoes = "TPL", .Resposta = &Abrasf2, .Envelope = false},
    {"TVORuNFSeProviderEloTech203", "TPL", &Abrasf2},
    {.Classe = "TVORuNFSeProviderEtherium203", .Operacoes = "PL", .Datas = kDatasMDA},
    {"TVORuNFSeProviderEtherium204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderFISSLex", "PL", &FISSLex},
    {"TVORuNFSeProviderFiorilli200", "TPL", &Abrasf2},
    {.Classe = "TVORuNFSeProviderFisco203", .Operacoes = "TPL", .Resposta = &Abrasf2DMA, .Datas = kDatasDMA},
    {"TVORuNFSeProviderFuturize202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderGestaoISS202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderGinfes", "PL", &Abrasf1},
    {"TVORuNFSeProviderGiss204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderGovBr", "PL", &Abrasf1},
    {"TVORuNFSeProviderGovDigital200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderGovDigital201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderHorus", "PL", &Abrasf1},
    {"TVORuNFSeProviderIPM204", "PLG", &Abrasf2},
    {"TVORuNFSeProviderISSCamacari201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSCampinas203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSCuritiba", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSDigital200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSFortaleza", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSGoiania200", "G", &Abrasf2},
    {"TVORuNFSeProviderISSIntel", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSJoinville204", "L", &ISSJoinville},
    {"TVORuNFSeProviderISSLegal203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSNatal", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSNet", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSNet204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSPortoVelho200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSRecife", "PLG", &Abrasf1},
    {"TVORuNFSeProviderISSRio", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSSJP", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSSalvador", "PL", &Abrasf1},
    {"TVORuNFSeProviderISSVitoria200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderISSe201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderInfisc201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderInfisc203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderIsaneto203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderKalana", "PL", &Abrasf1},
    {"TVORuNFSeProviderLexsom", "PL", &Abrasf1},
    {"TVORuNFSeProviderLibre204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderLink3200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderMegaSoft200", "G", &Abrasf2},
    {"TVORuNFSeProviderMetropolisWeb", "PL", &Abrasf1},
    {"TVORuNFSeProviderMitra200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderModernizacaoPublica202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderNEAInformatica200", "TPL", &Abrasf2},
    {.Classe = "TVORuNFSeProviderNFSeBrasil", .Operacoes = "PL", .Resposta = &NFSeBrasil, .Datas = kDatasDMA},
    {"TVORuNFSeProviderNotaInteligente200", "L", &Abrasf2},
    {"TVORuNFSeProviderPRODAUB204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderProdata201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderPronim", "PL", &Abrasf1},
    {"TVORuNFSeProviderPronim202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderPronim203", "TPL", &Abrasf2},
    {.Classe = "TVORuNFSeProviderPublicSoft203", .Operacoes = "TL", .Resposta = &Abrasf2, .Envelope = false},
    {"TVORuNFSeProviderPublica", "PLG", &Abrasf1},
    {"TVORuNFSeProviderRLZ203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSH3200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSSInformatica203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSaatri201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSaatri203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSafeWeb200", "PL", &Abrasf2},
    {"TVORuNFSeProviderSiam200", "L", &Abrasf2},
    {"TVORuNFSeProviderSiapNet200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSiapSistemas203", "L", &Abrasf2},
    {"TVORuNFSeProviderSigCorp203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSigCorp204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSigep200", "L", &Abrasf2},
    {"TVORuNFSeProviderSilTecnologia", "PL", &Abrasf1},
    {"TVORuNFSeProviderSilTecnologia203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSimplISS", "PL", &Abrasf1},
    {"TVORuNFSeProviderSimplISS203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSintese204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSisPMJP202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSmarAPD203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSmarAPD204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSpeedGov", "PL", &Abrasf1},
    {"TVORuNFSeProviderSudoeste202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSysISS202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderSystemPro201", "P", &Abrasf2},
    {"TVORuNFSeProviderTcheInfo204", "G", &Abrasf2},
    {"TVORuNFSeProviderTecnos201", "PL", &Abrasf2},
    {"TVORuNFSeProviderThema", "PLS", &Abrasf1},
    {"TVORuNFSeProviderTinus", "PL", &Abrasf1},
    {"TVORuNFSeProviderTinus102", "PL", &Abrasf1},
    {"TVORuNFSeProviderTiplan", "PL", &Abrasf1},
    {"TVORuNFSeProviderTiplan203", "TPL", &Abrasf2},
    {"TVORuNFSeProviderTributus204", "TPL", &Abrasf2},
    {"TVORuNFSeProviderVersaTecnologia200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderVersaTecnologia201", "TPL", &Abrasf2},
    {"TVORuNFSeProviderVersaTecnologia202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderVirtual202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderWebISS", "PL", &Abrasf1},
    {"TVORuNFSeProviderWebISS202", "TPL", &Abrasf2},
    {"TVORuNFSeProvidereReceita202", "PL", &Abrasf2},
    {"TVORuNFSeProviderfintelISS200", "TPL", &Abrasf2},
    {"TVORuNFSeProviderfintelISS202", "TPL", &Abrasf2},
    {"TVORuNFSeProviderfintelISS204", "TPL", &Abrasf2},
    {"TVORuNFSeProvidergeNFe", "PL", &Abrasf1},
    {"TVORuNFSeProvideriiBrasil204", "TPL", &Abrasf2},
    {.Classe = "TVORuNFSeProviderAgili", .Operacoes = "L", .Resposta = &Agili, .Envelope = false},
    NaoSeAplica("TVORuNFSeProviderAspec", "o seu leiaute emite um RPS por vez e não tem consulta de notas: nenhum retorno traz várias notas"),
    {.Classe = "TVORuNFSeProviderAssessorPublico", .Operacoes = "L", .Resposta = &AssessorPublico, .Datas = kDatasDMA, .Executar = [](nfse::TVORuNFSe& n, char, const TNotasLista&) { n.ConsultarLoteRps("", "7"); }, .DataToleravel = true},
    NaoSeAplica("TVORuNFSeProviderBauhaus", "o seu retorno JSON traz uma nota só"),
    {.Classe = "TVORuNFSeProviderCTA200", .Operacoes = "A", .Resposta = &CTA, .Envelope = false, .Datas = kDatasData, .Criador = &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderCTA200>>},
    NaoSeAplica("TVORuNFSeProviderCTAConsult", "os passos de leitura do seu leiaute não carregam notas na lista"),
    {.Classe = "TVORuNFSeProviderConam", .Operacoes = "L", .Resposta = &Conam, .Datas = kDatasDMA},
    {.Classe = "TVORuNFSeProviderEL", .Operacoes = "L", .Resposta = &EL, .Executar = &ConsultarLoteComRps},
    {.Classe = "TVORuNFSeProviderEquiplano", .Operacoes = "P", .Resposta = &Equiplano, .Datas = kDatasData, .Executar = [](nfse::TVORuNFSe& n, char, const TNotasLista&) { n.ConsultarNFSePorNumero("5551"); }},
    NaoSeAplica("TVORuNFSeProviderFGMaiss", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderFacundo", "o seu retorno traz uma nota só"),
    {.Classe = "TVORuNFSeProviderGeisWeb", .Operacoes = "SL", .Resposta = &GeisWeb, .Datas = kDatasDMA},
    NaoSeAplica("TVORuNFSeProviderGiap", "o serviço não devolve notas: o retorno da emissão dá o número da nota do RPS enviado, um por emissão, e a nota guardada é esse RPS completado"),
    NaoSeAplica("TVORuNFSeProviderGoverna", "os passos de leitura do seu leiaute não carregam notas na lista"),
    {.Classe = "TVORuNFSeProviderIPM", .Operacoes = "G", .Resposta = &IPM, .Envelope = false, .Datas = kDatasDMA, .Criador = &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderIPM>>},
    {.Classe = "TVORuNFSeProviderIPM101", .Operacoes = "G", .Resposta = &IPM, .Envelope = false, .Datas = kDatasDMA, .Criador = &nfse::CriadorDeProvedor<testnfse::ComRpsDaVarredura<nfse::TVORuNFSeProviderIPM101>>},
    {.Classe = "TVORuNFSeProviderISSBarueri", .Operacoes = "T", .Resposta = &ISSBarueri, .DataToleravel = true},
    {"TVORuNFSeProviderISSCambe", "P", &ISSCambe},
    {.Classe = "TVORuNFSeProviderISSCampinas", .Operacoes = "P", .Resposta = &ISSDSF, .Executar = &ConsultarPeriodo},
    {.Classe = "TVORuNFSeProviderISSDSF", .Operacoes = "P", .Resposta = &ISSDSF, .Executar = &ConsultarPeriodo},
    NaoSeAplica("TVORuNFSeProviderISSLencois", "o seu retorno traz uma nota só (a emitida ou a cancelada)"),
    NaoSeAplica("TVORuNFSeProviderISSMap", "os passos de leitura do seu leiaute não carregam notas na lista"),
    {"TVORuNFSeProviderISSSaoPaulo", "P", &ISSSaoPaulo, false},
    {"TVORuNFSeProviderInfisc", "P", &Infisc, true, kDatasData},
    {"TVORuNFSeProviderInfisc101", "P", &Infisc, true, kDatasData},
    NaoSeAplica("TVORuNFSeProviderIntertec", "o serviço não devolve notas: o retorno da emissão dá o número da nota do RPS enviado, um por emissão, e a nota guardada é esse RPS completado"),
    {"TVORuNFSeProviderNFEletronica", "P", &NFEletronica, true, kDatasData},
    NaoSeAplica("TVORuNFSeProviderPadraoNacional",
                "o provedor nacional lê os endereços da sua própria seção da tabela, não do município de teste: as "
                "notas da distribuição, cada documento lido por si, são conferidas nos testes do provedor nacional"),
    NaoSeAplica("TVORuNFSeProviderPrescon", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderPriMax", "o seu retorno traz uma nota só"),
    {.Classe = "TVORuNFSeProviderRLZ", .Operacoes = "P", .Resposta = &RLZ, .Datas = kDatasData, .Executar = &ConsultarPeriodo},
    NaoSeAplica("TVORuNFSeProviderSam", "o seu retorno traz uma nota só"),
    {.Classe = "TVORuNFSeProviderSiappa", .Operacoes = "P", .Resposta = &Siappa, .Datas = {"01/04/2024 10:00:00", "31/13/2024 10:00:00"}, .Executar = &ConsultarNotaSiappa, .Grava = false},
    {.Classe = "TVORuNFSeProviderSiat", .Operacoes = "P", .Resposta = &ISSDSF, .Executar = &ConsultarPeriodo},
    NaoSeAplica("TVORuNFSeProviderSigISS", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderSigISS101", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderSigISS103", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderSigISSWeb", "o seu retorno traz uma nota só"),
    {"TVORuNFSeProviderSimple", "P", &Simple},
    {.Classe = "TVORuNFSeProviderSmarAPD", .Operacoes = "L", .Resposta = &SmarAPD, .Datas = kDatasData},
    {.Classe = "TVORuNFSeProviderSmart4", .Operacoes = "L", .Resposta = &Smart4, .Datas = kDatasDMA, .Executar = [](nfse::TVORuNFSe& n, char, const TNotasLista&) { n.ConsultarLoteRps("", "77"); }, .DataToleravel = true},
    NaoSeAplica("TVORuNFSeProviderSoftPlan", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderWebFisco", "o seu retorno traz uma nota só"),
    NaoSeAplica("TVORuNFSeProviderXTRTecnologia", "o seu retorno JSON traz uma nota só"),
    NaoSeAplica("TVORuNFSeProvidereGoverneISS", "os passos de leitura do seu leiaute não carregam notas na lista"),
    NaoSeAplica("TVORuNFSeProvidereISS", "o seu retorno JSON traz uma nota só"),
  };
  return linhas;
}

inline const TLinha* LinhaDe(const std::string& AClasse) {
  for (const TLinha& l : Tabela())
    if (l.Classe == AClasse) return &l;
  return nullptr;
}

// ---- Running an operation -----------------------------------------------------------------------------------

// Runs the row's operation on the component against the reply holding the
// notes given; false (with a failure) when it raised or sent nothing.
inline bool ExecutarLista(testnfse::AmbienteDialeto& a, const TLinha& ALinha, char AOperacao,
                          const TNotasLista& ANotas) {
  std::function<void(nfse::TVORuNFSe&)> executar;
  if (ALinha.Executar)
    executar = [&](nfse::TVORuNFSe& n) { ALinha.Executar(n, AOperacao, ANotas); };
  else if (AOperacao == 'T' || AOperacao == 'P')
    executar = [AOperacao](nfse::TVORuNFSe& n) {
      testnfse::ConsultarPrograma(n, AOperacao == 'T' ? testnfse::TConsultaPrograma::ServicoTomado
                                                      : testnfse::TConsultaPrograma::Periodo);
    };
  const std::string falha = respostas_da_varredura::Executar(a, ALinha.Resposta(AOperacao, ANotas, ALinha.Datas),
                                                             ALinha.Envelope, MetodoDaLetra(AOperacao), executar);
  if (!falha.empty()) {
    ADD_FAILURE() << falha;
  }
  return falha.empty();
}

// Runs AConferir for each operation of the class's row (nothing for a row
// that does not apply), on the test municipality with the row's class.
inline void VarrerOperacoes(const testnfse::TClasseVarrida& AClasse,
                            const std::function<void(testnfse::AmbienteDialeto&, const TLinha&, char)>& AConferir) {
  const TLinha* linha = LinhaDe(AClasse.Classe);
  ASSERT_TRUE(linha) << "classe sem linha na tabela";
  if (!linha->NaoSeAplica.empty()) return;
  testnfse::TCasoDialeto caso = testnfse::CasoDaVarredura(AClasse);
  caso.CertificadoCliente = false;
  caso.Criador = linha->Criador;
  testnfse::AmbienteDialeto a(caso);
  ASSERT_TRUE(a.nfse.Provider());
  for (char operacao : linha->Operacoes) {
    SCOPED_TRACE(std::string("operação ") + operacao);
    AConferir(a, *linha, operacao);
  }
}

inline const nfse::TNFSeWebserviceResponse& RespostaDaLetra(nfse::TVORuNFSe& n, char AOperacao) {
  return testnfse::RespostaDaOperacao(n, MetodoDaLetra(AOperacao));
}

// The note of the list with the NFS-e number (read, or, for a reader that
// reads no number, as an element's text in the note's XML), or nullptr.
inline nfse::TNotaFiscal* NotaDeNumero(nfse::TVORuNFSe& n, const std::string& ANumero) {
  for (int i = 0; i < n.NotasFiscais().Count(); ++i) {
    nfse::TNotaFiscal& nota = n.NotasFiscais().Items(i);
    if (nota.NFSe().Numero == ANumero) return &nota;
  }
  for (int i = 0; i < n.NotasFiscais().Count(); ++i) {
    nfse::TNotaFiscal& nota = n.NotasFiscais().Items(i);
    if (nota.NFSe().Numero.empty() && nota.XmlNfse().find(">" + ANumero + "<") != std::string::npos) return &nota;
  }
  return nullptr;
}

using respostas_da_varredura::ConteudoDaNota;

}  // namespace notas_da_lista
