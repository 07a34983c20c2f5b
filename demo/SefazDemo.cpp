/*
 * Plays, on one loopback TLS server that takes any client certificate, the tax services that the
 * demo companies' download consults reach: NF-e and CT-e distribution, NF-e events and protocol
 * consult, CT-e events, and the national and municipal NFS-e. The constructor prepares each
 * company's documents under its CNPJ in empresas_, and the national NFS-e of the first company
 * marked as an NFS-e taker. The distribution handlers then answer from those lists through Atende,
 * or by key through PorChave. EscreveTabelas writes service tables that point every state and both
 * environments here, and puts the demo's authority among the installation's own. notasPorChave_ is
 * written during preparation and read by the handlers, always under trava_.
 */
#include "demo/SefazDemo.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include "dfe/core/AutoridadesDosServicos.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/nfe/NSU.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace demo {
namespace {

// The 27 states; each gets its own NF-e and CT-e section in both environments, all pointing at the
// same addresses.
const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The service providers of the demo NFS-e (as the central stand-in's demo
// data names the providers of the second company).
struct TPrestador {
  const char* CNPJ;
  const char* Nome;
  int CodigoMunicipio;
  const char* Municipio;
};
// Each provider's municipality code starts its notes' keys and replaces the model note's
// municipality.
const TPrestador kManutencao{"27024681000184", "MANUTENCAO INDUSTRIAL VILA VELHA LTDA", 3205200, "Vila Velha"};
const TPrestador kSuporte{"27135790000179", "TECNOLOGIA E SUPORTE CAPIXABA LTDA", 3205309, "Vitória"};

// A date-time as the layouts write it, in Brasília time.
std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", t) + "-03:00"; }

// A builder's document with its fixed values replaced.
std::string Troca(std::string xml, const std::vector<std::pair<std::string, std::string>>& trocas) {
  // Replacements run in list order, each on the result of the previous one, and each replaces
  // every occurrence of its text.
  for (const auto& [de, para] : trocas) xml = platform::ReplaceAll(xml, de, para);
  return xml;
}

std::string Nsu(int n) { return dfe::FormatarNSU(n); }

// A 50-digit key of a demo NFS-e laid out as those of the national test
// documents: the issuer's municipality and CNPJ, the note number, the year
// and month of issue, a code and the check digit.
std::string ChaveNFSe(const TPrestador& p, int numero, platform::TDateTime emissao) {
  // The key is 7 + 2 + 14 + 13 + 4 + 9 = 49 digits. For kManutencao and note 101 it is "3205200",
  // "21", the CNPJ, 101 padded to 13 digits, the yymm of issue and 101 padded to 9 digits.
  // Modulo11 then appends the 50th digit.
  const std::string k = std::to_string(p.CodigoMunicipio) + "21" + p.CNPJ + dfe::util::ZerosAEsquerda(numero, 13) +
                        platform::FormatDateTime("yymm", emissao) + dfe::util::ZerosAEsquerda(numero, 9);
  return k + std::to_string(dfe::util::Modulo11(k));
}

// The national test NFS-e as the provider issued it to the taker at `emissao`.
std::string NotaNFSe(const TPrestador& p, const TEmpresaDemo& tomador, const std::string& chave, int numero,
                     platform::TDateTime emissao) {
  // The model's fixed providers, taker, municipalities, UF and times become the demo's own.
  // Processing is set 0.01 day (14.4 minutes) after issue.
  return Troca(fakes::FakeNFSeNacional::NotaModelo(chave, numero, numero),
               {{"33444555000166", p.CNPJ},
                {"99888777000155", p.CNPJ},
                {"Oficina São João &amp; Filhos Ltda", p.Nome},
                {"Nome da declaração", p.Nome},
                {"Oficina SJ", p.Nome},
                {"3550308", std::to_string(p.CodigoMunicipio)},
                {"São Paulo", p.Municipio},
                {"<UF>SP</UF>", "<UF>ES</UF>"},
                {"11222333000181", tomador.CNPJ},
                {"Empresa Teste Ltda", tomador.Nome},
                {"3509502", std::to_string(tomador.CodigoMunicipio)},
                {"2026-03-10T09:00:00-03:00", DataHora(emissao)},
                {"2026-03-10T10:15:00-03:00", DataHora(emissao + 0.01)},
                {"2026-03-09", platform::FormatDateTime("yyyy-mm-dd", emissao)}});
}

// The national test event of the provider (`codigo`: the six digits) on the note.
std::string EventoNFSe(const TPrestador& p, const std::string& chave, const std::string& codigo,
                       platform::TDateTime quando) {
  // The event's registration is set 0.001 day (about 86 seconds) after the event.
  return Troca(fakes::FakeNFSeNacional::EventoModelo(chave, codigo, 1),
               {{"33444555000166", p.CNPJ},
                {"2026-03-11T08:30:00-03:00", DataHora(quando)},
                {"2026-03-11T08:30:15-03:00", DataHora(quando + 0.001)}});
}

// Heads every table written; TabelaNFSe converts its line breaks to those of the embedded table.
const char* const kCabecalhoTabela =
    "; Demonstration services (trelvano-sefaz-demo) on this machine. Delete this file to use the real\n"
    "; addresses of the tax services again.\n";

}  // namespace

TSefazDemo::TSefazDemo(platform::TDateTime agora, const std::vector<TEmpresaDemo>& empresas)
    : agora_(agora),
      pki_("AC DEMONSTRACAO TRELVANO"),
      documentos_(pki_),
      srv_(pki_,
           [] {
             fakes::TlsServer::Options o;
             // The server takes any client certificate, so the program's own certificate is never
             // checked.
             o.acceptAnyClientCertificate = true;
             return o;
           }()),
      distNFe_(srv_, fakes::FamiliaDist::NFe, "/ws/nfe/distribuicao"),
      distCTe_(srv_, fakes::FamiliaDist::CTe, "/ws/cte/distribuicao"),
      eventosNFe_(srv_, pki_, "/ws/nfe/recepcaoevento"),
      consulta_(srv_, "/ws/nfe/consultaprotocolo"),
      eventosCTe_(srv_),
      nfseNacional_(srv_),
      nfseMunicipal_(pki_, agora, empresas),
      empresasDemo_(empresas) {
  // Numbering from 1 gives each company distinct numbers: the first gets 1001, 1002 and 1003
  // (codes 20251001…), the second 2001 onwards.
  int ordem = 0;
  for (const auto& e : empresas) PreparaEmpresa(e, ++ordem);
  // Only the first company marked as taker gets the national NFS-e; the break keeps PreparaNFSe
  // from registering its replies twice.
  for (const auto& e : empresas)
    if (e.TomadorNFSe) {
      PreparaNFSe(e);
      break;
    }
  eventosNFe_.AceitarAssinaturas();
  eventosCTe_.Responder(fakes::RespostaEventoCTe::Aceita(135));
  // Requests by key go to PorChave. Others are served from the company's list, or from an empty
  // one for an unknown CNPJ, which gives no documents and maxNSU 0.
  distNFe_.ResponderCom([this](const fakes::PedidoDistribuicao& p) {
    if (p.forma == "consChNFe") return PorChave(p.chave, p.CNPJ);
    auto it = empresas_.find(p.CNPJ);
    static const std::vector<fakes::DocDistribuido> nenhum;
    return Atende(it == empresas_.end() ? nenhum : it->second.nfe, p);
  });
  distCTe_.ResponderCom([this](const fakes::PedidoDistribuicao& p) {
    auto it = empresas_.find(p.CNPJ);
    static const std::vector<fakes::DocDistribuido> nenhum;
    return Atende(it == empresas_.end() ? nenhum : it->second.cte, p);
  });
}

void TSefazDemo::PreparaEmpresa(const TEmpresaDemo& empresa, int ordem) {
  TDocumentosEmpresa& d = empresas_[empresa.CNPJ];
  // The two notes are issued two days and one day before the demo's start, and the correction
  // letters half a day before it.
  const platform::TDateTime emissaoA = agora_ - 2, emissaoB = agora_ - 1, evento = agora_ - 0.5;
  auto guarda = [this](const TDocumentoDemo& doc) {
    // The lock is needed because PorChave reads this map from the server's handlers.
    std::lock_guard trava(trava_);
    notasPorChave_[doc.Chave] = doc.Xml;
  };
  const TDocumentoDemo a =
      documentos_.NFe(FornecedorAlimentos(), empresa, emissaoA, ordem * 1000 + 1, 20250000 + ordem * 1000 + 1);
  const TDocumentoDemo b =
      documentos_.NFe(FornecedorMetais(), empresa, emissaoB, ordem * 1000 + 2, 20250000 + ordem * 1000 + 2);
  guarda(a);
  guarda(b);
  d.chavesNFe = {a.Chave, b.Chave};

  // 1: the full note of the food supplier.
  d.nfe.push_back(fakes::DocGzip(Nsu(1), "procNFe_v4.00.xsd", a.Xml));
  // 2: the summary of the metalworks' note (its full form comes by key).
  d.nfe.push_back(fakes::DocGzip(Nsu(2), "resNFe_v1.01.xsd", TDocumentosDemo::ResumoNFe(FornecedorMetais(), b)));
  // 3: the summary of the metalworks' correction letter of that note.
  d.nfe.push_back(fakes::DocGzip(Nsu(3), "resEvento_v1.01.xsd",
                                 TDocumentosDemo::ResumoCartaCorrecao(FornecedorMetais(), b, evento, 1)));
  // 4: the food supplier's correction letter of the first note, registered for the company.
  d.nfe.push_back(fakes::DocGzip(Nsu(4), "procEventoNFe_v1.00.xsd",
                                 documentos_.CartaCorrecao(FornecedorAlimentos(), a, empresa, evento, 1)));

  // The carrier's CT-e of the food supplier's goods, the company being the taker.
  const TDocumentoDemo cte = documentos_.CTe(Transportadora(), FornecedorAlimentos(), a, empresa, emissaoB,
                                             ordem * 1000 + 3, 20250000 + ordem * 1000 + 3);
  // The CT-e is the only document of the company's CT-e list, at NSU 1.
  d.chaveCTe = cte.Chave;
  d.cte.push_back(fakes::DocGzip(Nsu(1), "procCTe_v4.00.xsd", cte.Xml));
}

void TSefazDemo::PreparaNFSe(const TEmpresaDemo& tomador) {
  using fakes::FakeNFSeNacional;
  const platform::TDateTime emissaoA = agora_ - 2, emissaoB = agora_ - 1, cancelamento = agora_ - 0.5;
  // Note 101 comes from the Vila Velha provider and note 202 from the Vitória one; only the second
  // is later cancelled.
  const std::string a = ChaveNFSe(kManutencao, 101, emissaoA), b = ChaveNFSe(kSuporte, 202, emissaoB);
  chavesNFSe_ = {a, b};
  const std::vector<fakes::DocumentoNacional> docs{
      FakeNFSeNacional::NFSe(1, a, NotaNFSe(kManutencao, tomador, a, 101, emissaoA)),
      FakeNFSeNacional::NFSe(2, b, NotaNFSe(kSuporte, tomador, b, 202, emissaoB)),
      FakeNFSeNacional::Evento(3, b, "CANCELAMENTO", EventoNFSe(kSuporte, b, "101101", cancelamento))};
  // The replies carry the time of the demo's start.
  auto lote = [this](const std::vector<fakes::DocumentoNacional>& lista) {
    // An empty batch is answered as not found, with status 404.
    fakes::Reply r = lista.empty()
                         ? FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404)
                         : FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", lista);
    // The model's fixed response times become the demo's start, so every reply carries the same
    // time.
    r.body = Troca(r.body, {{"2026-03-12T10:20:30.123-03:00", DataHora(agora_)},
                            {"2026-03-11T08:00:00", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", agora_)}});
    return r;
  };
  // By NSU: the documents from the NSU asked for on (0: from the first).
  for (std::size_t nsu = 0; nsu <= docs.size(); ++nsu)
    nfseNacional_.ResponderDFe(static_cast<int64_t>(nsu),
                               lote({docs.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(nsu, 1) - 1),
                                     docs.end()}));
  // By the loop above, NSU 0 and NSU 1 both return all three documents, 2 returns the second note
  // and its event, and 3 returns only the event.
  const fakes::Reply nenhum = lote({});
  // An NSU past the last one has no registered reply and falls here. It gets the empty batch when
  // its path starts with the distribution base; any other path gets a plain 404.
  srv_.OnAnyOther([nenhum](const fakes::Request& r) {
    const std::string base = std::string(FakeNFSeNacional::kBaseDistribuicao) + "/DFe/";
    return r.path.rfind(base, 0) == 0 ? nenhum : fakes::Reply::Status(404, "not found");
  });
  // By key: the events of each note.
  nfseNacional_.ResponderDistribuicao("/NFSe/" + a + "/Eventos", nenhum);
  // Only the cancelled note has an event; the other note's events query gets the empty 404 batch.
  nfseNacional_.ResponderDistribuicao("/NFSe/" + b + "/Eventos", lote({docs.back()}));
}

fakes::RespostaDistribuicao TSefazDemo::Atende(const std::vector<fakes::DocDistribuido>& docs,
                                               const fakes::PedidoDistribuicao& pedido) const {
  fakes::RespostaDistribuicao r;
  // An empty environment is answered as "2".
  r.tpAmb = pedido.tpAmb.empty() ? "2" : pedido.tpAmb;
  r.dhResp = DataHora(fakes::AgoraEmBrasilia());
  // The largest NSU is taken from the last document, since each list is built in rising NSU order.
  const int64_t maximo = docs.empty() ? 0 : dfe::NSUParaInteiro(docs.back().nsu);
  r.maxNSU = dfe::FormatarNSU(maximo);
  // consNSU returns only the document with exactly that NSU. An unreadable NSU becomes -1, which
  // no document matches.
  if (pedido.forma == "consNSU") {
    const int64_t nsu = dfe::LerNSU(pedido.NSU).value_or(-1);
    for (const auto& d : docs)
      if (dfe::NSUParaInteiro(d.nsu) == nsu) r.docs.push_back(d);
    r.ultNSU = pedido.NSU;
  } else {
    // With NSUs 1 to 4, ultNSU 2 returns 3 and 4 and advances ultNSU to 4. An ultNSU of 9 is
    // clamped to 4 and returns nothing. At most 50 documents go in one reply.
    const int64_t ultimo = std::min<int64_t>(dfe::LerNSU(pedido.ultNSU).value_or(0), maximo);
    r.ultNSU = dfe::FormatarNSU(ultimo);
    for (const auto& d : docs)
      if (dfe::NSUParaInteiro(d.nsu) > ultimo && r.docs.size() < 50) {
        r.docs.push_back(d);
        r.ultNSU = d.nsu;
      }
  }
  // With no documents, the status is left at the reply's default.
  if (!r.docs.empty()) {
    r.cStat = 138;
    r.xMotivo = "Documento(s) localizado(s)";
  }
  return r;
}

fakes::RespostaDistribuicao TSefazDemo::PorChave(const std::string& chave, const std::string& cnpj) const {
  fakes::RespostaDistribuicao r;
  r.dhResp = DataHora(fakes::AgoraEmBrasilia());
  // The company's own notes as they were delivered; any other key of an
  // NF-e gets the note its fields describe, addressed to the company.
  std::string xml;
  {
    std::lock_guard trava(trava_);
    // The XML is copied under the lock, so the note built below is made without holding it.
    if (auto it = notasPorChave_.find(chave); it != notasPorChave_.end()) xml = it->second;
  }
  if (xml.empty()) {
    const auto empresa = std::find_if(empresasDemo_.begin(), empresasDemo_.end(),
                                      [&](const TEmpresaDemo& e) { return e.CNPJ == cnpj; });
    // A note is built for an unknown key only when the CNPJ is a demo company's.
    if (empresa != empresasDemo_.end()) xml = documentos_.NFePorChave(chave, *empresa, agora_).Xml;
  }
  // An unknown key for an unknown company gets the reply with no document and no status set.
  if (xml.empty()) return r;
  r.cStat = 138;
  r.xMotivo = "Documento localizado";
  // A document fetched by key carries NSU 0, outside the company's NSU sequence.
  r.docs.push_back(fakes::DocGzip(Nsu(0), "procNFe_v4.00.xsd", xml));
  return r;
}

std::string TSefazDemo::TabelaNFe() const {
  std::string t = kCabecalhoTabela;
  // The same addresses are written for homologation ("H") and production ("P").
  for (const char* amb : {"H", "P"}) {
    t += std::string("\n[NFe_AN_") + amb + "]\nNFeDistribuicaoDFe_1.01=" + distNFe_.Url() +
         "\nRecepcaoEvento_4.00=" + eventosNFe_.Url() + "\nRecepcaoEvento_1.00=" + eventosNFe_.Url() + "\n";
    for (const char* uf : kUFs)
      t += std::string("\n[NFe_") + uf + "_" + amb + "]\nNfeConsultaProtocolo_4.00=" + consulta_.Url() +
           "\nRecepcaoEvento_4.00=" + eventosNFe_.Url() + "\n";
  }
  return t;
}

std::string TSefazDemo::TabelaCTe() const {
  std::string t = kCabecalhoTabela;
  for (const char* amb : {"H", "P"}) {
    t += std::string("\n[CTe_AN_") + amb + "]\nCTeDistribuicaoDFe_1.00=" + distCTe_.Url() + "\n";
    // Each state's CT-e event section is written by the CT-e event service itself.
    for (const char* uf : kUFs) t += "\n" + eventosCTe_.SecaoServicos(uf, amb);
  }
  return t;
}

std::string TSefazDemo::TabelaNFSe() const {
  const auto embutida = resources::Find("VORuNFSeServicos.ini");
  // The table comes from the embedded resources; without it no NFS-e table can be written.
  if (!embutida) throw std::runtime_error("tabela de municípios da NFS-e não encontrada");
  // The demo's address of each service of the national section.
  platform::TMemIniFile demo;
  demo.SetText(nfseNacional_.SecaoTabela());
  std::map<std::string, std::string> enderecos;
  for (const auto& chave : demo.ReadSection("PadraoNacional"))
    enderecos[chave] = demo.ReadString("PadraoNacional", chave, "");
  // The table keeps its code page and line breaks; only those addresses change.
  const std::string quebra = embutida->find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> linhas = platform::SplitString(platform::ReplaceAll(*embutida, "\r\n", "\n"), "\n");
  // Dropping the empty piece after the final break keeps the output from gaining an extra blank
  // line.
  if (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
  std::string t = platform::ReplaceAll(kCabecalhoTabela, "\n", quebra);
  bool nacional = false;
  std::size_t trocados = 0;
  for (std::string& linha : linhas) {
    const std::string l = platform::Trim(linha);
    if (!l.empty() && l.front() == '[') {
      // Any section header resets the flag, so only keys under PadraoNacional (matched by
      // SameText) are rewritten.
      nacional = platform::SameText(l, "[PadraoNacional]");
    } else if (nacional && !l.empty() && l.front() != ';') {
      const auto igual = l.find('=');
      // The key is matched trimmed. A rewritten line loses its original spacing and becomes
      // "key=address".
      const auto it = igual == std::string::npos ? enderecos.end() : enderecos.find(platform::Trim(l.substr(0, igual)));
      if (it != enderecos.end()) {
        linha = it->first + "=" + it->second;
        ++trocados;
      }
    }
    t += linha + quebra;
  }
  // The count of rewritten lines must equal the number of demo keys. A key missing from the table,
  // or present twice, throws.
  if (trocados != enderecos.size())
    throw std::runtime_error("a seção PadraoNacional da tabela de municípios da NFS-e não tem os endereços esperados");
  // The municipal rows are then pointed at their own addresses.
  return nfseMunicipal_.ApontaTabela(t);
}

void TSefazDemo::EscreveTabelas(const std::filesystem::path& pastaAplicacao) const {
  std::filesystem::create_directories(pastaAplicacao);
  // All three tables are built before any file is opened, so a throw from TabelaNFSe leaves no
  // file written.
  for (const auto& [nome, texto] : {std::pair<const char*, std::string>{"VORuNFeServicos.ini", TabelaNFe()},
                                    std::pair<const char*, std::string>{"VORuCTeServicos.ini", TabelaCTe()},
                                    std::pair<const char*, std::string>{"VORuNFSeServicos.ini", TabelaNFSe()}}) {
    // Binary mode writes the line breaks exactly as the text holds them.
    std::ofstream f(pastaAplicacao / nome, std::ios::binary | std::ios::trunc);
    f << texto;
    // The stream is checked after writing, so a failure to open or to write both throw.
    if (!f) throw std::runtime_error(std::string("não foi possível gravar ") + (pastaAplicacao / nome).string());
  }
  // The program verifies the services' servers: it trusts this demo's
  // authority as one of the installation's own.
  const auto autoridades = dfe::PastaAutoridadesDaInstalacao(pastaAplicacao);
  std::filesystem::create_directories(autoridades);
  pki_.WriteCaFile((autoridades / "sefaz-demo.pem").string());
}

// at throws for a CNPJ that was not prepared.
std::vector<std::string> TSefazDemo::ChavesNFe(const std::string& cnpj) const { return empresas_.at(cnpj).chavesNFe; }

std::string TSefazDemo::ChaveCTe(const std::string& cnpj) const { return empresas_.at(cnpj).chaveCTe; }

}  // namespace demo
