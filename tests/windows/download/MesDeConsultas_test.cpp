// A month of daily runs for three companies against the real central
// stand-in, with a clock of the test's own (a day passes between the runs,
// a second at each look at the clock) and the program opened anew every
// day. The national services are played by components that answer from
// what the services hold on that day: new notes, CT-e and cancellations
// every day, the full XML of a note released only days after its summary
// (and then also delivered by NSU), a cancellation that often arrives while
// its note still waits for its XML. One company meets days with nothing
// new, a 656 answer and a run the user stops in the middle of a request;
// another ten days of an expired certificate, its renewal and the download
// budget spent on the catch-up day. At the end every document and every
// event the services offered is queued on the central server exactly once,
// and each company's NSU record holds every NSU once, none missing. Beside
// it, a month of the national NFS-e consult with breaks between a
// document's queue write and the store of its NSU.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "ConsultaNFSeFixture.h"
#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "support/CentralComFalhas.h"
#include "support/CentralRows.h"
#include "support/DocumentosRecebidos.h"
#include "windows/download/PaginasNFSe.h"

namespace downloadtest {
namespace {
namespace download_MesDeConsultas_test {

const std::string kFornecedor = "61585865000151";
const std::string kTransportadora = "02012862000160";
// Documents per reply, as the national services deliver them.
constexpr std::size_t kPorLote = 50;

// A date-time of the layouts, in Brasília time.
std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", t); }

// What a company's run meets on a day.
enum class Ocorre {
  Normal,
  Consumo,     // the NF-e distribution answers 656 (excessive use)
  Interrompe,  // the user stops the run while its NF-e request is in flight
  Vencido,     // the certificate on the server has expired
  Renovado,    // a renewed certificate is stored before the run
};

// One company on one day: what the services offer new, and what happens.
struct Dia {
  // Notes whose summaries the distribution offers; the full XML of the first
  // is released `atraso` days later, that of the others at once.
  int notas = 0;
  int atraso = 0;
  // The first note issued that many days before (and not cancelled yet) is
  // cancelled today; -1: none.
  int cancela = -1;
  // New CT-e; and the first CT-e issued that many days before is cancelled
  // today (-1: none).
  int ctes = 0;
  int cancelaCTe = -1;
  Ocorre ocorre = Ocorre::Normal;
  // A line the day's log shows; %n stands for the last NSU the NF-e
  // distribution holds for the company (asked from there, it answers 137).
  const char* mostra = "";
};

struct Linha {
  int dia;
  Dia a, b, c;
};

// The month. A: notes whose XML comes two or three days late, cancelled the
// day before it does, and other notes cancelled days after they came. B:
// two days with nothing new (the second answered 137), a 656 and a run
// stopped by the user. C: ten days of an expired certificate while the
// services keep offering; on the catch-up day the 19 downloads by key of
// the hour are spent, and the rows left waiting outnumber what the next
// run's pending step takes. Each company has a CT-e cancelled, read again
// by every later consult's rewind of 30 NSUs. The last days bring nothing
// new: what waits settles.
// {day, A, B, C}, each {notes, XML delay, cancellation, CT-e, CT-e cancellation, what happens, a line of its log}
const Linha kMes[] = {
    {1, {1, 0, -1, 0}, {1, 0, -1, 1}, {1, 0, -1, 1}},
    {2, {1, 2, -1, 1}, {1, 0, -1, 0}, {1, 1, -1, 0}},
    {3, {1, 0, 1, 0}, {1, 0, -1, 0}, {1, 0, 1, 0}},
    {4, {1, 3, -1, 0}, {0, 0, -1, 0}, {1, 0, -1, 0}},
    {5, {1, 0, 4, 0}, {0, 0, -1, 0, -1, Ocorre::Normal, "NSU CONSULTADO. %n MAXIMO NSU. %n"}, {1, 0, -1, 1}},
    {6, {1, 2, 2, 0}, {1, 0, -1, 1}, {1, 0, 2, 0}},
    {7, {1, 0, 1, 0}, {1, 1, 1, 0}, {1, 0, -1, 0}},
    {8, {1, 3, 3, 1}, {1, 0, -1, 0, -1, Ocorre::Consumo, "CONSUMO INDEVIDO. REGISTRANDO HORA. "}, {1, 0, -1, 0}},
    {9, {1, 0, -1, 0}, {1, 0, 2, 0, -1, Ocorre::Normal, "ZERANDO HORA DA CONSULTA"}, {1, 0, -1, 0}},
    {10, {1, 2, 2, 0, 2}, {1, 2, -1, 0},
     {5, 0, -1, 0, -1, Ocorre::Vencido, "DATA DE VALIDADE DO CERTIFICADO JÁ EXPIROU"}},
    {11, {1, 0, 1, 0}, {1, 0, 1, 0}, {5, 0, 1, 1, -1, Ocorre::Vencido}},
    {12, {1, 3, -1, 0}, {1, 0, -1, 0, -1, Ocorre::Interrompe, "PROCESSO-INTERROMPIDO..."},
     {5, 0, -1, 0, 1, Ocorre::Vencido}},
    {13, {1, 0, 4, 0}, {1, 0, -1, 1}, {5, 0, 2, 0, -1, Ocorre::Vencido}},
    {14, {1, 2, 2, 1}, {1, 1, -1, 0}, {5, 0, -1, 0, -1, Ocorre::Vencido}},
    {15, {1, 0, 1, 0}, {1, 0, 1, 0, 2}, {5, 0, 1, 0, -1, Ocorre::Vencido}},
    {16, {1, 3, -1, 0}, {1, 0, -1, 0}, {5, 0, -1, 0, -1, Ocorre::Vencido}},
    {17, {1, 0, 4, 0}, {1, 0, -1, 0}, {5, 0, 2, 1, -1, Ocorre::Vencido}},
    {18, {1, 2, 2, 0}, {1, 0, 2, 0}, {5, 0, -1, 0, -1, Ocorre::Vencido}},
    {19, {1, 0, 1, 0}, {1, 0, -1, 1}, {5, 0, 1, 0, -1, Ocorre::Vencido}},
    {20, {1, 3, -1, 1}, {1, 0, -1, 0},
     {1, 0, -1, 0, -1, Ocorre::Renovado,
      "TOTAL 20 NOTAS JÁ BAIXADAS DENTRO DE UMA HORA. CONSULTAR NOVAMENTE APÓS UMA HORA!"}},
    {21, {1, 0, -1, 0}, {1, 0, -1, 0}, {1, 0, -1, 0, -1, Ocorre::Normal, "LIMITE PERMITIDO: 20 NOTAS POR HORA."}},
    {22, {1, 2, 2, 0}, {1, 0, 3, 0}, {1, 0, 1, 0}},
    {23, {1, 0, 1, 0}, {1, 0, -1, 0}, {1, 0, -1, 1}},
    {24, {1, 0, 3, 1}, {1, 0, -1, 0}, {1, 0, -1, 0}},
    {25, {1, 0, -1, 0}, {1, 0, -1, 1}, {1, 0, 2, 0}},
    {26, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}},
    {27, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}},
    {28, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}},
    {29, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}},
    {30, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}},
};

// Cancellations whose summary (resEvento) the distribution delivers on the
// day of the cancellation and the event itself (procEventoNFe) days later,
// as the national distribution does when it has the summary first. The
// company must have a cancellation that day in kMes. The first meets a note
// still waiting for its XML, so that the summary's row waits too.
// {day, company (0 A, 1 B, 2 C), days until the event itself}
struct ResumoAntes {
  int dia;
  std::size_t empresa;
  int dias;
};
const ResumoAntes kResumosAntes[] = {{6, 0, 2}, {7, 1, 3}, {22, 2, 1}};

// A document the distribution delivers, with the file the component saves
// for a full document ("" for none).
struct Documento {
  TDocumentoDistribuido doc;
  std::string arquivo;
};

// A note as the services know it.
struct NotaOferecida {
  std::string chave;
  int emitida = 0;
  int liberada = 0;                // first day its full XML can be had
  bool xmlNaDistribuicao = false;  // its nfeProc went into the distribution
};

// A company and what the services offered it.
struct Empresa {
  std::string nome;
  admin::TDadosBasico dados;
  std::string cnpj;
  std::vector<Documento> nfe, cte;
  std::vector<NotaOferecida> notas;
  std::set<std::string> manifestadas;      // keys of the notes it acknowledged
  std::vector<std::string> cancelamentos;  // keys of the cancelled notes
  // Cancellations delivered as a summary whose event comes later: the key,
  // the day of the cancellation and the day the event is delivered.
  struct EventoAtrasado {
    std::string chave;
    int cancelada = 0;
    int entrega = 0;
  };
  std::vector<EventoAtrasado> eventosAtrasados;
  std::vector<std::string> ctes;
  std::vector<int> ctesEmitidos;           // the day each CT-e was issued
  std::vector<std::string> ctesCancelados;  // keys of the cancelled CT-e
  std::vector<std::string> pedidosNSU;  // ultNSU of each NF-e request by NSU
  bool responde656 = false;
  bool interrompe = false;
  std::string pfxValido, pfxVencido;
};

// The national services over the month.
struct Servicos {
  std::vector<Empresa> empresas;
  platform::TDateTime inicio = 0;
  int hoje = 0;
  std::function<void()> interromper;  // the user's "Interromper"

  Empresa& PorCNPJ(const std::string& cnpj) {
    for (auto& e : empresas)
      if (e.cnpj == cnpj) return e;
    throw std::runtime_error("empresa desconhecida: " + cnpj);
  }
  // A call made with the expired certificate (the one the set-up read from
  // the server) fails as the real component fails it, before sending.
  static void ConfereCertificado(const Empresa& e, const TConfigComponenteDFe& config) {
    if (config.DadosPFX == e.pfxVencido)
      throw EServicoDFe("Data de Validade do Certificado já expirou: 01/01/2020", 0, 0, {}, /*enviado=*/false);
  }
  // The documents after `ultNSU`, at most a batch of them; the full ones
  // are saved in the component's download folder.
  static TRetornoDistribuicao Lote(const std::vector<Documento>& docs, const std::string& ultNSU,
                                   const std::filesystem::path& pastaDownload) {
    TRetornoDistribuicao r;
    const std::size_t de = std::min(docs.size(), static_cast<std::size_t>(std::stoll(ultNSU)));
    const std::size_t ate = std::min(docs.size(), de + kPorLote);
    r.cStat = ate > de ? 138 : 137;
    r.maxNSU = Nsu(docs.size());
    r.ultNSU = Nsu(ate);
    for (std::size_t n = de + 1; n <= ate; ++n) {
      r.docZip.push_back(docs[n - 1].doc);
      Salva(docs[n - 1], pastaDownload);
    }
    return r;
  }
  static void Salva(const Documento& d, const std::filesystem::path& pasta) {
    if (d.arquivo.empty()) return;
    fs::create_directories(pasta);
    std::ofstream(pasta / d.arquivo, std::ios::binary) << d.doc.XML;
  }

  platform::TDateTime Data(int dia, double horas) const { return inicio + dia + horas / 24; }

  TDocumentoDistribuido Resumo(const NotaOferecida& n) const {
    const platform::TDateTime t = Data(n.emitida, 8);
    TDocumentoDistribuido d = ResumoNFe({}, n.chave, kFornecedor, "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA", t);
    d.XML = platform::ReplaceAll(
        platform::ReplaceAll(fakes::XmlResNFe(n.chave, kFornecedor, "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA"),
                             "2024-05-02T10:15:30-03:00", DataHora(t)),
        "2024-05-02T10:15:35-03:00", DataHora(t + 5.0 / 86400));
    return d;
  }
  Documento NFeProc(const Empresa& e, const NotaOferecida& n) const {
    Documento d{Resumo(n), n.chave + "-nfe.xml"};
    d.doc.schema = dfe::TSchemaDFe::schprocNFe;
    d.doc.XML = testsupport::NFeProcComItens(n.chave, e.cnpj, DataHora(Data(n.emitida, 8)));
    return d;
  }
  // The summary of a cancellation made today.
  Documento ResumoCancelamento(const std::string& chave) const {
    const platform::TDateTime t = Data(hoje, 7);
    Documento d;
    auto& r = d.doc.resEvento;
    d.doc.schema = dfe::TSchemaDFe::schresEvento;
    r.chDFe = chave;
    r.CNPJCPF = kFornecedor;
    r.dhEvento = t;
    r.tpEvento = dfe::TpcnTpEvento::teCancelamento;
    std::string xml = fakes::XmlResEventoNFe(chave, "110111", 1);
    xml = platform::ReplaceAll(xml, "<CNPJ>11222333000181</CNPJ>", "<CNPJ>" + kFornecedor + "</CNPJ>");
    xml = platform::ReplaceAll(xml, "Ci&#234;ncia da Opera&ccedil;&atilde;o", "Cancelamento");
    xml = platform::ReplaceAll(xml, "2024-05-04T09:00:00-03:00", DataHora(t));
    d.doc.XML = platform::ReplaceAll(xml, "2024-05-04T09:00:02-03:00", DataHora(t + 2.0 / 86400));
    return d;
  }
  // The event of a cancellation made on day `dia` (today when not given).
  Documento Cancelamento(const Empresa& e, const std::string& chave, int dia = -1) const {
    const platform::TDateTime t = Data(dia < 0 ? hoje : dia, 7);
    Documento d;
    auto& p = d.doc.procEvento;
    d.doc.schema = dfe::TSchemaDFe::schprocEventoNFe;
    p.chDFe = p.RetinfEvento.chDFe = chave;
    p.CNPJ = kFornecedor;
    p.dhEvento = t;
    p.tpEvento = p.RetinfEvento.tpEvento = dfe::TpcnTpEvento::teCancelamento;
    p.RetinfEvento.CNPJDest = e.cnpj;
    p.RetinfEvento.dhRegEvento = t + 3.0 / 86400;
    std::string xml = fakes::XmlProcEventoNFe(chave, "110111", 1);
    xml = platform::ReplaceAll(xml, "<CNPJDest>11222333000181</CNPJDest>", "<CNPJDest>" + e.cnpj + "</CNPJDest>");
    xml = platform::ReplaceAll(xml, "<CNPJ>11222333000181</CNPJ>", "<CNPJ>" + kFornecedor + "</CNPJ>");
    xml = platform::ReplaceAll(xml, "Ciencia da Operacao", "Cancelamento");
    xml = platform::ReplaceAll(xml, "2024-05-04T09:00:00-03:00", DataHora(t));
    d.doc.XML = platform::ReplaceAll(xml, "2024-05-04T09:00:03-03:00", DataHora(t + 3.0 / 86400));
    return d;
  }
  Documento CTe(const Empresa& e, const std::string& chave) const {
    const platform::TDateTime t = Data(hoje, 6);
    Documento d{ProcCTe({}, chave, kTransportadora, "TRANSPORTADORA RAPIDO SUL LTDA", t), chave + "-cte.xml"};
    std::string xml = testsupport::CTeProcTomador(chave, kTransportadora, "TRANSPORTADORA RAPIDO SUL LTDA", e.cnpj);
    xml = platform::ReplaceAll(xml, "2024-06-01T07:30:00-03:00", DataHora(t));
    d.doc.XML = platform::ReplaceAll(xml, "2024-06-01T07:30:09-03:00", DataHora(t + 9.0 / 86400));
    return d;
  }
  Documento CancelamentoCTe(const std::string& chave, int emitido) const {
    const platform::TDateTime t = Data(hoje, 7);
    Documento d;
    auto& p = d.doc.procEvento;
    d.doc.schema = dfe::TSchemaDFe::schprocEventoCTe;
    p.chDFe = chave;
    p.CNPJ = kTransportadora;
    p.dhEvento = t;
    p.tpEvento = dfe::TpcnTpEvento::teCancelamento;
    p.emitCNPJ = kTransportadora;
    p.emitxNome = "TRANSPORTADORA RAPIDO SUL LTDA";
    p.CTedhEmi = Data(emitido, 6);
    std::string xml = fakes::XmlProcEventoCTe(chave, "110111", 1);
    xml = platform::ReplaceAll(xml, "<CNPJ>11222333000181</CNPJ>", "<CNPJ>" + kTransportadora + "</CNPJ>");
    xml = platform::ReplaceAll(xml, "2024-06-02T11:00:00-03:00", DataHora(t));
    d.doc.XML = platform::ReplaceAll(xml, "2024-06-02T11:00:04-03:00", DataHora(t + 4.0 / 86400));
    return d;
  }
  static void Numera(std::vector<Documento>& docs, Documento d) {
    d.doc.NSU = Nsu(docs.size() + 1);
    docs.push_back(std::move(d));
  }

  // Whether the company's cancellation of today comes as a summary first.
  bool ResumoPrimeiro(const Empresa& e, int& dias) const {
    for (const auto& r : kResumosAntes)
      if (r.dia == hoje && &empresas[r.empresa] == &e) {
        dias = r.dias;
        return true;
      }
    return false;
  }

  // What the services hold new for the company at the start of the day.
  void Oferece(Empresa& e, const Dia& d, int& numero) {
    // The full notes released to the company since yesterday.
    for (auto& n : e.notas)
      if (!n.xmlNaDistribuicao && hoje > n.emitida && hoje >= n.liberada && e.manifestadas.count(n.chave)) {
        n.xmlNaDistribuicao = true;
        Numera(e.nfe, NFeProc(e, n));
      }
    // The events of cancellations whose summary came days ago.
    for (const auto& a : e.eventosAtrasados)
      if (a.entrega == hoje) Numera(e.nfe, Cancelamento(e, a.chave, a.cancelada));
    if (d.cancela >= 0) {
      auto n = std::find_if(e.notas.begin(), e.notas.end(), [&](const NotaOferecida& nota) {
        return nota.emitida == hoje - d.cancela &&
               std::find(e.cancelamentos.begin(), e.cancelamentos.end(), nota.chave) == e.cancelamentos.end();
      });
      if (n == e.notas.end()) {
        ADD_FAILURE() << "dia " << hoje << ", empresa " << e.nome << ": nenhuma nota a cancelar";
      } else {
        e.cancelamentos.push_back(n->chave);
        int dias = 0;
        if (ResumoPrimeiro(e, dias)) {
          e.eventosAtrasados.push_back({n->chave, hoje, hoje + dias});
          Numera(e.nfe, ResumoCancelamento(n->chave));
        } else {
          Numera(e.nfe, Cancelamento(e, n->chave));
        }
      }
    }
    for (int i = 0; i < d.notas; ++i) {
      NotaOferecida n;
      ++numero;
      n.chave = dfe::util::GerarChaveAcesso(35, Data(hoje, 8), kFornecedor, 1, numero, 1, 10000000 + numero);
      n.emitida = hoje;
      n.liberada = hoje + (i == 0 ? d.atraso : 0);
      e.notas.push_back(n);
      Numera(e.nfe, {Resumo(n), ""});
    }
    if (d.cancelaCTe >= 0) {
      std::size_t i = 0;
      while (i < e.ctes.size() && (e.ctesEmitidos[i] != hoje - d.cancelaCTe ||
                                   std::count(e.ctesCancelados.begin(), e.ctesCancelados.end(), e.ctes[i])))
        ++i;
      if (i == e.ctes.size()) {
        ADD_FAILURE() << "dia " << hoje << ", empresa " << e.nome << ": nenhum ct-e a cancelar";
      } else {
        e.ctesCancelados.push_back(e.ctes[i]);
        Numera(e.cte, CancelamentoCTe(e.ctes[i], e.ctesEmitidos[i]));
      }
    }
    for (int i = 0; i < d.ctes; ++i) {
      ++numero;
      const std::string chave =
          dfe::util::GerarChaveAcesso(35, Data(hoje, 6), kTransportadora, 2, numero, 1, 10000000 + numero, 57);
      e.ctes.push_back(chave);
      e.ctesEmitidos.push_back(hoje);
      Numera(e.cte, CTe(e, chave));
    }
    e.responde656 = d.ocorre == Ocorre::Consumo;
    e.interrompe = d.ocorre == Ocorre::Interrompe;
  }
};

// A component of the window over the month's services: each call finds its
// company and goes out with the certificate the set-up loaded.
template <class Base>
class DoMes : public ComponenteRoteirizado<Base> {
 public:
  explicit DoMes(Servicos& s) : s_(s) {}

 protected:
  Empresa& Chamada(const std::string& cnpj) {
    Empresa& e = s_.PorCNPJ(cnpj);
    Servicos::ConfereCertificado(e, this->config_);
    return e;
  }
  Servicos& s_;
};

// The NF-e services as a component of the window sees them.
class NFeDoMes : public DoMes<IComponenteNFe> {
 public:
  using DoMes::DoMes;

  TRetornoDistribuicao DistribuicaoDFePorUltNSU(int, const std::string& cnpj, const std::string& ultNSU) override {
    Empresa& e = Chamada(cnpj);
    e.pedidosNSU.push_back(ultNSU);
    if (e.responde656) {
      e.responde656 = false;
      throw EServicoDFe("Rejeição: Consumo Indevido", 656);
    }
    if (e.interrompe) {
      // The user stops the run while the request waits for its answer; the
      // request is cancelled.
      e.interrompe = false;
      s_.interromper();
      throw EServicoDFe("Conexão abortada", 0);
    }
    return Servicos::Lote(e.nfe, ultNSU, config_.PathDownload);
  }
  // The full note once it is released to the company (manifested, and its
  // day come), its summary before.
  TRetornoDistribuicao DistribuicaoDFePorChaveNFe(int, const std::string& cnpj, const std::string& chave) override {
    Empresa& e = Chamada(cnpj);
    TRetornoDistribuicao r;
    r.cStat = 138;
    for (const auto& n : e.notas) {
      if (n.chave != chave) continue;
      if (s_.hoje >= n.liberada && e.manifestadas.count(chave)) {
        const Documento d = s_.NFeProc(e, n);
        Servicos::Salva(d, config_.PathDownload);
        r.docZip = {d.doc};
      } else {
        r.docZip = {s_.Resumo(n)};
      }
    }
    return r;
  }
  std::vector<TRetornoEvento> EnviarEvento(const TEventoManifesto& ev) override {
    Empresa& e = Chamada(ev.CNPJ);
    if (!e.manifestadas.insert(ev.chNFe).second) return {{573, "Rejeição: Duplicidade de evento"}};
    return {{135, "Evento registrado e vinculado a NF-e"}};
  }
  // The situation consult has no address in the services' table: nothing is
  // sent.
  TSituacaoConsultada ConsultaSituacao(const std::string&) override {
    throw EServicoDFe("Serviço NfeConsultaProtocolo não disponível para a UF: SP", 0, 0, {}, /*enviado=*/false);
  }
};

class CTeDoMes : public DoMes<IComponenteCTe> {
 public:
  using DoMes::DoMes;
  TRetornoDistribuicao DistribuicaoDFePorUltNSU(int, const std::string& cnpj, const std::string& ultNSU) override {
    return Servicos::Lote(Chamada(cnpj).cte, ultNSU, config_.PathDownload);
  }
};

class MesDeConsultas : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    mes.inicio = platform::DateOf(platform::Now());
    mes.interromper = [this] { controle->Interromper(); };
    for (const char* nome : {"A", "B", "C"}) {
      Empresa e;
      e.nome = nome;
      e.dados = mes.empresas.empty() ? dados : NovaEmpresa();
      e.cnpj = DigitosCNPJ(e.dados.EmpresaAtivaCNPJ);
      e.pfxValido = "certificado de " + e.nome + " válido";
      e.pfxVencido = "certificado de " + e.nome + " vencido";
      GuardaCertificado(e.dados.EmpresaAtivaID, platform::EncodeBase64(e.pfxValido), "1234");
      Altera("CONFIGURACAO", "CONFIG_FK_EMP", e.dados.EmpresaAtivaID, "CONFIG_DATA_INICIO_CONSULTA",
             platform::TFieldType::ftDateTime, platform::FormatDateTime("dd/mm/yyyy", mes.inicio));
      mes.empresas.push_back(e);
    }
  }

  // The company's run of the day, the program opened anew; its log.
  std::string Consulta(Empresa& e, const Dia& d) {
    if (d.ocorre == Ocorre::Vencido || d.ocorre == Ocorre::Renovado)
      GuardaCertificado(e.dados.EmpresaAtivaID,
                        platform::EncodeBase64(d.ocorre == Ocorre::Vencido ? e.pfxVencido : e.pfxValido), "1234");
    TComponentesDFe c;
    c.NFeConsulta = std::make_unique<NFeDoMes>(mes);
    c.NFeCiencia = std::make_unique<NFeDoMes>(mes);
    c.NFeDownload = std::make_unique<NFeDoMes>(mes);
    c.CTeConsulta = std::make_unique<CTeDoMes>(mes);
    c.CTeDownload = std::make_unique<CTeDoMes>(mes);
    controle = std::make_unique<TConsultaDFeControle>(
        visao, std::move(c), [this] { return agora.fetch_add(1.0 / 86400); }, [] {});
    controle->ChamaForm(e.dados);
    EXPECT_TRUE(controle->ConsultarDFe({}));
    EXPECT_TRUE(controle->AguardaFim(std::chrono::seconds(120)));
    std::string log = controle->Log().Texto();
    controle.reset();
    return log;
  }

  // Everything the company has on the central server against what the
  // services offered it; empty when all is there once.
  std::vector<std::string> Faltas(const Empresa& e) {
    std::vector<std::string> faltas;
    const std::string id = e.dados.EmpresaAtivaID;
    // key, kind and event code -> each row's processing flag and what it
    // holds: "S" for the event itself, "R" for only its summary
    auto fila = FilaDaEmpresa(id);
    auto confere = [&](const std::string& oque, const std::string& chave, const std::string& tipoCodigo,
                       const std::set<std::string>& aceitos) {
      auto it = fila.find(chave + " " + tipoCodigo);
      const std::vector<std::string> linhas = it == fila.end() ? std::vector<std::string>{} : it->second;
      if (it != fila.end()) fila.erase(it);
      if (linhas.size() != 1 || !aceitos.count(linhas[0]))
        faltas.push_back(e.nome + ": " + oque + " " + chave + ": " + std::to_string(linhas.size()) + " linha(s)" +
                         (linhas.empty() ? "" : ", " + linhas[0]));
    };
    for (const auto& n : e.notas) confere("nota", n.chave, "N ", {"N xml S evento N"});
    // An event row is complete with the note's XML or without it (the note
    // is on the server already, or could not be downloaded), never waiting,
    // and holds the event itself, also where its summary came first.
    for (const auto& c : e.cancelamentos)
      confere("cancelamento", c, "E 110111", {"N xml S evento S", "N xml N evento S", "S xml N evento S"});
    for (const auto& c : e.ctes) confere("ct-e", c, "C ", {"N xml S evento N"});
    for (const auto& c : e.ctesCancelados) confere("cancelamento de ct-e", c, "C 110111", {"N xml N evento S"});
    for (const auto& [chave, linhas] : fila)
      faltas.push_back(e.nome + ": " + std::to_string(linhas.size()) + " linha(s) não oferecida(s) " + chave);

    // The NSU records: every NSU offered, once; the last one stored.
    for (const auto& f : FaltasNoRegistroNSU(id, e.nfe.size(), e.cte.size())) faltas.push_back(e.nome + ": " + f);
    // Each NF-e request by NSU asks from where the one before ended, or later.
    for (std::size_t i = 1; i < e.pedidosNSU.size(); ++i)
      if (std::stoll(e.pedidosNSU[i]) < std::stoll(e.pedidosNSU[i - 1]))
        faltas.push_back(e.nome + ": pedido nf-e voltou de " + e.pedidosNSU[i - 1] + " para " + e.pedidosNSU[i]);
    return faltas;
  }

  Servicos mes;
  std::atomic<double> agora{0};
};

TEST_F(MesDeConsultas, EveryDocumentAndEventOfTheMonthReachesTheServerOnce) {
  int numero = 0;
  // Runs whose pending step found a cancellation waiting for a note stored meanwhile.
  int eventosDeNotasGravadas = 0;
  for (const Linha& linha : kMes) {
    // What the days before queued is integrated before the day's runs, as a
    // day apart leaves the server time to: a cancellation waiting for its
    // note then meets the note stored, whatever the speed of the machine.
    ASSERT_TRUE(testsupport::AguardaIntegracao());
    mes.hoje = linha.dia;
    const Dia* dias[] = {&linha.a, &linha.b, &linha.c};
    for (std::size_t i = 0; i < 3; ++i) mes.Oferece(mes.empresas[i], *dias[i], numero);
    for (std::size_t i = 0; i < 3; ++i) {
      Empresa& e = mes.empresas[i];
      SCOPED_TRACE("dia " + std::to_string(mes.hoje) + ", empresa " + e.nome);
      agora = mes.Data(mes.hoje, 8.0 + 2 * i);
      const std::string log = Consulta(e, *dias[i]);
      EXPECT_NE(log.find(platform::ReplaceAll(dias[i]->mostra, "%n", std::to_string(e.nfe.size()))),
                std::string::npos)
          << log;
      if (log.find("NOTA JÁ GRAVADA NO SISTEMA. EVENTO ENVIADO PARA PROCESSAMENTO: 110111") != std::string::npos)
        ++eventosDeNotasGravadas;
    }
  }
  EXPECT_GT(eventosDeNotasGravadas, 0);
  for (const auto& e : mes.empresas) {
    const auto faltas = Faltas(e);
    EXPECT_TRUE(faltas.empty()) << [&] {
      std::string s;
      for (const auto& f : faltas) s += f + "\n";
      return s;
    }();
  }
}

// ---- The national NFS-e over the month --------------------------------------------------------

// A break between the national queue write and the store of its NSU, on
// chosen days of a month of daily national consults (two notes a day, a
// cancellation every fourth day): the run's later requests lost after the
// queue write (the program killed) or at the NSU store, the queue write's
// answer lost, every NSU store of the run refused or its answers lost. At
// the end every document is queued once and its NSU recorded once, and the
// stored NSU is the last one offered.
enum class QuebraNacional { Nenhuma, MortaAposFila, RespostaDaFilaPerdida, NSURecusado, MortaNoNSU, RespostasDoNSUPerdidas };

struct DiaNacional {
  int dia;
  QuebraNacional quebra;
};

const DiaNacional kQuebrasNacionais[] = {
    {3, QuebraNacional::RespostaDaFilaPerdida}, {7, QuebraNacional::MortaAposFila},
    {8, QuebraNacional::MortaAposFila},         {12, QuebraNacional::NSURecusado},
    {16, QuebraNacional::MortaNoNSU},           {21, QuebraNacional::RespostasDoNSUPerdidas},
    {22, QuebraNacional::RespostaDaFilaPerdida}, {26, QuebraNacional::MortaNoNSU},
};

class MesDeConsultasNacional : public ConsultaNFSeTest {};

TEST_F(MesDeConsultasNacional, ABreakBetweenTheQueueWriteAndItsNSUStoreQueuesNoNoteTwice) {
  // The days of a break talk to the stand-in through the fault injector,
  // the others straight.
  testsupport::CentralComFalhas falhas(Servidor());
  // The documents the national service holds for the company: a note's or a
  // cancellation's key at each NSU, and the document as the service gives it.
  std::vector<std::pair<std::string, bool>> docs;
  std::vector<fakes::DocumentoNacional> documentos;
  std::vector<std::string> notas;
  // The national service of the day: asked from an NSU, the documents after
  // it (at most 20); past the last, nothing.
  std::unique_ptr<fakes::TlsServer> servidorDoDia;
  std::unique_ptr<FakeNFSeNacional> nacional;
  auto publica = [&] {
    nacional.reset();
    servidorDoDia = std::make_unique<fakes::TlsServer>(fakes::SharedPki());
    nacional = std::make_unique<FakeNFSeNacional>(*servidorDoDia);
    Tabela(0, 0, "WebISS", "2.02", nacional->SecaoTabela());
    for (std::size_t n = documentos.size() + 1; n <= docs.size(); ++n) {
      const auto& [chave, cancelamento] = docs[n - 1];
      documentos.push_back(cancelamento ? FakeNFSeNacional::Evento(static_cast<int64_t>(n), chave, "101101",
                                                                   FakeNFSeNacional::EventoModelo(chave, "101101", 1))
                                        : FakeNFSeNacional::NFSe(static_cast<int64_t>(n), chave,
                                                                 NotaNacional(chave, static_cast<int>(n))));
    }
    for (std::size_t pedido = 0; pedido <= docs.size(); ++pedido) {
      std::vector<fakes::DocumentoNacional> lote;
      for (std::size_t n = pedido + 1; n <= docs.size() && lote.size() < 20; ++n) lote.push_back(documentos[n - 1]);
      nacional->ResponderDFe(static_cast<int64_t>(pedido),
                             lote.empty()
                                 ? FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404)
                                 : FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", lote));
    }
  };
  int quebras = 0;
  for (int dia = 1; dia <= 30; ++dia) {
    SCOPED_TRACE("dia " + std::to_string(dia));
    for (int i = 0; i < 2; ++i) {
      notas.push_back(ChaveNacional(1000 + static_cast<int>(notas.size())));
      docs.emplace_back(notas.back(), false);
    }
    if (dia % 4 == 0) docs.emplace_back(notas[notas.size() - 4], true);
    publica();
    QuebraNacional quebra = QuebraNacional::Nenhuma;
    for (const auto& q : kQuebrasNacionais)
      if (q.dia == dia) quebra = q.quebra;
    // A day passed since the last run: a reservation a killed run left has
    // run out.
    if (!Valor("SELECT * FROM EMPRESA_CONSULTA_RESERVA WHERE CRES_FK_EMPRESA = " + Id(), "CRES_FK_EMPRESA").empty())
      ExpiraReserva();
    if (quebra == QuebraNacional::Nenhuma)
      Servidor().WriteClientSettings(home.path());
    else
      falhas.WriteClientSettings(home.path());
    std::atomic<bool> quebrou{false};
    falhas.Regra([&](const fakes::Request& r) {
      using testsupport::TFalhaCentral;
      const bool fila = r.method == "PUT" && r.path.find("NFSE_PROCESSAMENTO") != std::string::npos;
      const bool nsu = r.method == "POST" && r.path.find("CONFIGURACAO") != std::string::npos &&
                       r.body.find("CONFIG_ULT_NSU_SERV_NACIONAL") != std::string::npos;
      switch (quebra) {
        case QuebraNacional::Nenhuma: return TFalhaCentral::Nenhuma;
        case QuebraNacional::MortaAposFila:
        case QuebraNacional::MortaNoNSU:
          if (quebrou) return TFalhaCentral::Recusa;
          if (quebra == QuebraNacional::MortaAposFila ? fila : nsu) {
            quebrou = true;
            return quebra == QuebraNacional::MortaAposFila ? TFalhaCentral::PerdeResposta : TFalhaCentral::Recusa;
          }
          return TFalhaCentral::Nenhuma;
        case QuebraNacional::RespostaDaFilaPerdida:
          return fila && !quebrou.exchange(true) ? TFalhaCentral::PerdeResposta : TFalhaCentral::Nenhuma;
        case QuebraNacional::NSURecusado:
          if (nsu) quebrou = true;
          return nsu ? TFalhaCentral::Recusa : TFalhaCentral::Nenhuma;
        case QuebraNacional::RespostasDoNSUPerdidas:
          if (nsu) quebrou = true;
          return nsu ? TFalhaCentral::PerdeResposta : TFalhaCentral::Nenhuma;
      }
      return TFalhaCentral::Nenhuma;
    });
    NovoControleNFSe();
    const std::string log = ExecutaNFSe(false, true);
    falhas.Regra({});
    controle.reset();
    EXPECT_EQ(quebrou.load(), quebra != QuebraNacional::Nenhuma) << log;
    quebras += quebrou ? 1 : 0;
  }
  EXPECT_EQ(quebras, static_cast<int>(std::size(kQuebrasNacionais)));
  // The last day, nothing breaks: everything is there once.
  for (std::size_t n = 1; n <= docs.size(); ++n) {
    SCOPED_TRACE("nsu " + std::to_string(n));
    const auto& [chave, cancelamento] = docs[n - 1];
    EXPECT_EQ(ContaLinhas(FilaNacional() + " AND NFSEPROC_CHAVE = '" + chave + "' AND NFSEPROC_NSU = " +
                          std::to_string(n)),
              1);
    EXPECT_EQ(ContaLinhas(NSUsNacionais() + " AND CFGNSU_SERV_NSU = " + std::to_string(n)), 1);
  }
  EXPECT_EQ(ContaLinhas(FilaNacional()), static_cast<int>(docs.size()));
  EXPECT_EQ(ContaLinhas(NSUsNacionais()), static_cast<int>(docs.size()));
  EXPECT_EQ(UltimoNSUNacional(), std::to_string(docs.size()));
}

// ---- Paged municipal NFS-e services over the month ------------------------------------------------------

// Itatiba (GestaoISS 2.02, the taken services) and the company's own
// municipality (the test dialect, its issued notes) answer in pages of four
// notes, newest first, each page announcing the next (ABRASF 2
// "ProximaPagina"); the services taken are those issued in the period the
// request asks. Some days a page fails. On day 31 a supplier's notes of day
// 1 reach the service late, on the last page, and that page fails: the next
// day's period no longer covers day 1, and only the resumed page brings
// them. At the end every note is on the central server once, with its XML.

// {day, taken notes issued, notes the company issued, the page of the
// taken services that fails that day (0: none, -1: the last one), the page
// of the issued notes that fails, taken notes of 30 days before that reach
// the service that day}
struct DiaPaginado {
  int dia;
  int tomadas;
  int prestadas;
  int falhaTomados = 0;
  int falhaPrestados = 0;
  int antigas = 0;
};
const DiaPaginado kMesPaginado[] = {
    {1, 6, 3},       {2, 1, 1},       {3, 2, 0},       {4, 0, 1},       {5, 1, 2, 2},    {6, 3, 0},
    {7, 0, 0},       {8, 2, 1, 0, 2}, {9, 1, 0},       {10, 4, 2},      {11, 0, 0, -1},  {12, 1, 1},
    {13, 2, 0},      {14, 0, 3},      {15, 1, 0},      {16, 0, 0},      {17, 5, 1, 3},   {18, 1, 0},
    {19, 0, 2},      {20, 2, 0},      {21, 1, 1},      {22, 0, 0},      {23, 1, 0},      {24, 0, 1},
    {25, 2, 0},      {26, 0, 0},      {27, 1, 0},      {28, 0, 0},      {29, 0, 0},      {30, 0, 0},
    {31, 0, 0, -1, 0, 3},  {32, 0, 0},
};
constexpr std::size_t kNotasPorPagina = 4;

// A note the services hold: its number and the day it was issued.
struct NotaDoMes {
  std::string numero;
  int emitida;
};

// The services of the month: the notes each holds, pages of them, the page
// failing today.
class ServicosPaginados {
 public:
  explicit ServicosPaginados(platform::TDateTime inicio) : inicio_(inicio) {}

  // Today's new notes and failures.
  void Dia(const DiaPaginado& d, int& numero) {
    std::lock_guard trava(trava_);
    for (int i = 0; i < d.tomadas; ++i) tomadas_.push_back({std::to_string(1000 + ++numero), d.dia});
    for (int i = 0; i < d.antigas; ++i) {
      tomadas_.push_back({std::to_string(1000 + ++numero), d.dia - 30});
      atrasadas_.push_back(tomadas_.back().numero);
    }
    for (int i = 0; i < d.prestadas; ++i) prestadas_.push_back({std::to_string(5000 + ++numero), d.dia});
    falhaTomados_ = d.falhaTomados;
    falhaPrestados_ = d.falhaPrestados;
  }
  std::vector<NotaDoMes> Tomadas() const { return tomadas_; }
  // The taken notes that reached the service 30 days after their issue.
  std::vector<std::string> Atrasadas() const { return atrasadas_; }
  std::vector<NotaDoMes> Prestadas() const { return prestadas_; }

  // The taken services issued in the period asked, the page asked.
  fakes::Reply Tomados(const fakes::RequisicaoNFSe& q, const std::string& fornecedor) {
    std::lock_guard trava(trava_);
    const platform::TDateTime de = Data(fakes::ValorNoPedido(q.body, "DataInicial"));
    const platform::TDateTime ate = Data(fakes::ValorNoPedido(q.body, "DataFinal"));
    std::vector<NotaDoMes> doPeriodo;
    for (const NotaDoMes& n : tomadas_)
      if (inicio_ + n.emitida >= de && inicio_ + n.emitida <= ate) doPeriodo.push_back(n);
    return Pagina("ConsultarNfseServicoTomado", doPeriodo, q, falhaTomados_, fornecedor);
  }
  // The range consult carries no dates: every note the company issued.
  fakes::Reply Prestados(const fakes::RequisicaoNFSe& q, const std::string& empresa) {
    std::lock_guard trava(trava_);
    return Pagina("ConsultarNfseFaixa", prestadas_, q, falhaPrestados_, empresa);
  }

 private:
  static platform::TDateTime Data(const std::string& texto) {
    return platform::EncodeDate(std::stoi(texto.substr(0, 4)), std::stoi(texto.substr(5, 2)),
                                std::stoi(texto.substr(8, 2)));
  }
  // The page asked of the notes, newest first (those of one day in the order
  // they reached the service); the failing page a SOAP fault.
  static fakes::Reply Pagina(const std::string& operacao, std::vector<NotaDoMes> notas, const fakes::RequisicaoNFSe& q,
                             int falha, const std::string& cnpj) {
    std::stable_sort(notas.begin(), notas.end(), [](const NotaDoMes& a, const NotaDoMes& b) {
      return a.emitida != b.emitida ? a.emitida > b.emitida : std::stoi(a.numero) < std::stoi(b.numero);
    });
    const int paginas = std::max<int>(1, static_cast<int>((notas.size() + kNotasPorPagina - 1) / kNotasPorPagina));
    const int pagina = std::stoi(fakes::ValorNoPedido(q.body, "Pagina"));
    if (pagina == falha || (falha == -1 && pagina == paginas && pagina > 1))
      return fakes::FakeNFSe::FalhaSoap11("soap:Server", "Tempo esgotado ao montar a página");
    std::vector<Nota> dela;
    for (std::size_t i = (pagina - 1) * kNotasPorPagina; i < notas.size() && i < pagina * kNotasPorPagina; ++i)
      dela.push_back({notas[i].numero, cnpj});
    return Lista(operacao, dela, {}, pagina < paginas ? pagina + 1 : 0);
  }

  const platform::TDateTime inicio_;
  std::mutex trava_;
  std::vector<NotaDoMes> tomadas_, prestadas_;
  std::vector<std::string> atrasadas_;
  int falhaTomados_ = 0, falhaPrestados_ = 0;
};

class MesDePaginas : public ConsultaNFSeTest {
 protected:
  void SetUp() override {
    ConsultaNFSeTest::SetUp();
    TomadosEmGestaoISS();
    RespondeTomados({});
    inicio = platform::DateOf(platform::Now());
    servicos = std::make_unique<ServicosPaginados>(inicio);
    servico.ResponderCom("/m3523404", testnfse::kAcaoTomados,
                         [this](const fakes::RequisicaoNFSe& q) { return servicos->Tomados(q, kFornecedor); });
    const std::string empresa = CNPJ();
    servico.ResponderCom("/proprio", testnfse::kAcaoFaixa,
                         [this, empresa](const fakes::RequisicaoNFSe& q) { return servicos->Prestados(q, empresa); });
  }

  platform::TDateTime inicio = 0;
  std::unique_ptr<ServicosPaginados> servicos;
};

TEST_F(MesDePaginas, EveryNoteOfEveryPageReachesTheServerOnce) {
  int numero = 0;
  int retomadas = 0;
  for (const DiaPaginado& d : kMesPaginado) {
    SCOPED_TRACE("dia " + std::to_string(d.dia));
    servicos->Dia(d, numero);
    relogio.agora = inicio + d.dia + 8.0 / 24;
    NovoControleNFSe();
    const std::string log = ExecutaNFSe(true, false);
    // A page not read is no concluded consult: the run's end names it.
    if (d.falhaTomados != 0 || d.falhaPrestados != 0) {
      EXPECT_NE(log.find("NA PRÓXIMA EXECUÇÃO."), std::string::npos) << log;
      EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
      EXPECT_NE(log.find("PROCESSO ENCERRADO COM FALHAS"), std::string::npos) << log;
      EXPECT_NE(log.find(" NÃO FOI LIDA: "), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
    }
    if (log.find("RETOMANDO A CONSULTA DE ") != std::string::npos) ++retomadas;
    // The notes of day 1 that reached the service on day 31 are on its
    // failing last page; the next day asks that page again.
    for (const std::string& n : servicos->Atrasadas())
      EXPECT_EQ(ContaLinhas("SELECT * FROM NFS_TOMADOS WHERE NFSTM_FK_EMPRESA = " + Id() + " AND NFSTM_NUMERO = '" +
                            n + "'"),
                d.dia < 32 ? 0 : 1)
          << "nfs-e tomada " << n << "\n" << log;
  }
  EXPECT_EQ(servicos->Atrasadas().size(), 3u);
  // Each failing day's page was asked again the next day.
  EXPECT_EQ(retomadas, 5);

  std::map<std::string, int> tomadas;
  platform::TMemTable t;
  Le(t, "SELECT T.NFSTM_NUMERO, X.NFSTMDS_XML_ID FROM NFS_TOMADOS T LEFT JOIN NFS_TOMADOS_XML X ON "
        "X.NFSTMDS_XML_FK_NFS = T.NFSTM_ID WHERE T.NFSTM_FK_EMPRESA = " + Id());
  if (!t.FindField("JSONNull"))
    for (t.First(); !t.Eof(); t.Next()) {
      EXPECT_FALSE(t.FieldByName("NFSTMDS_XML_ID").IsNull()) << t.FieldByName("NFSTM_NUMERO").AsString();
      ++tomadas[t.FieldByName("NFSTM_NUMERO").AsString()];
    }
  const auto oferecidas = servicos->Tomadas();
  EXPECT_EQ(tomadas.size(), oferecidas.size());
  for (const NotaDoMes& n : oferecidas) EXPECT_EQ(tomadas[n.numero], 1) << "nfs-e tomada " << n.numero;

  std::map<std::string, int> prestadas;
  Le(t, "SELECT SERV_NUMERO FROM SERVICOS WHERE SERV_FK_EMPRESA = " + Id());
  if (!t.FindField("JSONNull"))
    for (t.First(); !t.Eof(); t.Next()) ++prestadas[t.FieldByName("SERV_NUMERO").AsString()];
  const auto emitidas = servicos->Prestadas();
  EXPECT_EQ(prestadas.size(), emitidas.size());
  for (const NotaDoMes& n : emitidas) EXPECT_EQ(prestadas[n.numero], 1) << "nfs-e prestada " << n.numero;
  // Nothing is left pending.
  const TRegistroPaginas registro(PastaTomados().parent_path().parent_path().parent_path() / "paginas_nfse.ini");
  EXPECT_TRUE(registro.Pendentes("Tomados 3523404").empty());
  EXPECT_TRUE(registro.Pendentes("Prestados 9999001").empty());
}

}  // namespace download_MesDeConsultas_test
}  // namespace
}  // namespace downloadtest
