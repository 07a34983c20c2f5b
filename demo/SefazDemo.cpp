#include "demo/SefazDemo.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/NSU.h"
#include "platform/Text.h"

namespace demo {
namespace {

const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The issuers of the demo documents.
struct TEmitente {
  const char* CNPJ;
  const char* Nome;
  int CodigoUF;
};
const TEmitente kFornecedorA{"61585865000151", "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA", 32};
const TEmitente kFornecedorB{"60746948000112", "METALURGICA VALE DO PARAIBA S/A", 35};
const TEmitente kTransportadora{"02012862000160", "TRANSPORTADORA RAPIDO SUL LTDA", 43};

std::string NomeDoEmitente(const std::string& cnpj) {
  for (const TEmitente* e : {&kFornecedorA, &kFornecedorB, &kTransportadora})
    if (cnpj == e->CNPJ) return e->Nome;
  return "FORNECEDOR DEMONSTRACAO LTDA";
}

// A date-time as the layouts write it, in Brasília time.
std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", t) + "-03:00"; }

// A builder's document with its fixed values replaced.
std::string Troca(std::string xml, const std::vector<std::pair<std::string, std::string>>& trocas) {
  for (const auto& [de, para] : trocas) xml = platform::ReplaceAll(xml, de, para);
  return xml;
}

std::string Nsu(int n) { return dfe::FormatarNSU(n); }

const char* const kCabecalhoTabela =
    "; Demonstration services (trelvano-sefaz-demo) on this machine. Delete this file to use the real\n"
    "; addresses of the tax services again.\n";

}  // namespace

const std::vector<TEmpresaDemo>& EmpresasDemo() {
  static const std::vector<TEmpresaDemo> empresas{{"11222333000181", 35}, {"11444777000161", 32}};
  return empresas;
}

TSefazDemo::TSefazDemo(platform::TDateTime agora, const std::vector<TEmpresaDemo>& empresas)
    : agora_(agora),
      pki_("AC DEMONSTRACAO TRELVANO"),
      srv_(pki_,
           [] {
             fakes::TlsServer::Options o;
             o.acceptAnyClientCertificate = true;
             return o;
           }()),
      distNFe_(srv_, fakes::FamiliaDist::NFe, "/ws/nfe/distribuicao"),
      distCTe_(srv_, fakes::FamiliaDist::CTe, "/ws/cte/distribuicao"),
      eventosNFe_(srv_, pki_, "/ws/nfe/recepcaoevento"),
      consulta_(srv_, "/ws/nfe/consultaprotocolo"),
      eventosCTe_(srv_) {
  int ordem = 0;
  for (const auto& e : empresas) PreparaEmpresa(e, ++ordem);
  eventosNFe_.AceitarAssinaturas();
  eventosCTe_.Responder(fakes::RespostaEventoCTe::Aceita(135));
  distNFe_.ResponderCom([this](const fakes::PedidoDistribuicao& p) {
    if (p.forma == "consChNFe") return PorChave(p.chave);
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
  const platform::TDateTime emissaoA = agora_ - 2, emissaoB = agora_ - 1, evento = agora_ - 0.5;
  auto chave = [&](const TEmitente& e, platform::TDateTime data, int numero, int modelo) {
    return dfe::util::GerarChaveAcesso(e.CodigoUF, data, e.CNPJ, 1, ordem * 1000 + numero, 1,
                                       20250000 + ordem * 1000 + numero, modelo);
  };
  const std::string a = chave(kFornecedorA, emissaoA, 1, 55);
  const std::string b = chave(kFornecedorB, emissaoB, 2, 55);
  d.chavesNFe = {a, b};

  // 1: the full note of supplier A.
  d.nfe.push_back(fakes::DocGzip(
      Nsu(1), "procNFe_v4.00.xsd",
      Troca(fakes::XmlNFeProc(a, kFornecedorA.CNPJ, kFornecedorA.Nome),
            {{"2024-05-03T08:00:00-03:00", DataHora(emissaoA)}, {"2024-05-03T08:00:10-03:00", DataHora(emissaoA + 0.001)}})));
  // 2: the summary of supplier B's note.
  d.nfe.push_back(fakes::DocGzip(
      Nsu(2), "resNFe_v1.01.xsd",
      Troca(fakes::XmlResNFe(b, kFornecedorB.CNPJ, kFornecedorB.Nome),
            {{"2024-05-02T10:15:30-03:00", DataHora(emissaoB)}, {"2024-05-02T10:15:35-03:00", DataHora(emissaoB + 0.001)}})));
  // 3: the summary of supplier B's correction letter of that note.
  d.nfe.push_back(fakes::DocGzip(
      Nsu(3), "resEvento_v1.01.xsd",
      Troca(fakes::XmlResEventoNFe(b, "110110", 1),
            {{"<CNPJ>11222333000181</CNPJ>", std::string("<CNPJ>") + kFornecedorB.CNPJ + "</CNPJ>"},
             {"Ci&#234;ncia da Opera&ccedil;&atilde;o", "Carta de Corre&#231;&#227;o"},
             {"2024-05-04T09:00:00-03:00", DataHora(evento)},
             {"2024-05-04T09:00:02-03:00", DataHora(evento + 0.001)}})));
  // 4: supplier A's correction letter of the first note, registered for the company.
  d.nfe.push_back(fakes::DocGzip(
      Nsu(4), "procEventoNFe_v1.00.xsd",
      Troca(fakes::XmlProcEventoNFe(a, "110110", 1),
            {{"<CNPJDest>11222333000181</CNPJDest>", "<CNPJDest>" + empresa.CNPJ + "</CNPJDest>"},
             {"<CNPJ>11222333000181</CNPJ>", std::string("<CNPJ>") + kFornecedorA.CNPJ + "</CNPJ>"},
             {"Ciencia da Operacao", "Carta de Correcao"},
             {"2024-05-04T09:00:00-03:00", DataHora(evento)},
             {"2024-05-04T09:00:03-03:00", DataHora(evento + 0.001)}})));

  // The CT-e of the carrier.
  d.chaveCTe = chave(kTransportadora, emissaoB, 3, 57);
  d.cte.push_back(fakes::DocGzip(
      Nsu(1), "procCTe_v4.00.xsd",
      Troca(fakes::XmlCTeProc(d.chaveCTe, kTransportadora.CNPJ, kTransportadora.Nome),
            {{"2024-06-01T07:30:00-03:00", DataHora(emissaoB)}, {"2024-06-01T07:30:09-03:00", DataHora(emissaoB + 0.001)}})));
}

fakes::RespostaDistribuicao TSefazDemo::Atende(const std::vector<fakes::DocDistribuido>& docs,
                                               const fakes::PedidoDistribuicao& pedido) const {
  fakes::RespostaDistribuicao r;
  r.tpAmb = pedido.tpAmb.empty() ? "2" : pedido.tpAmb;
  r.dhResp = DataHora(platform::Now());
  const int64_t maximo = docs.empty() ? 0 : dfe::NSUParaInteiro(docs.back().nsu);
  r.maxNSU = dfe::FormatarNSU(maximo);
  if (pedido.forma == "consNSU") {
    const int64_t nsu = dfe::LerNSU(pedido.NSU).value_or(-1);
    for (const auto& d : docs)
      if (dfe::NSUParaInteiro(d.nsu) == nsu) r.docs.push_back(d);
    r.ultNSU = pedido.NSU;
  } else {
    const int64_t ultimo = std::min<int64_t>(dfe::LerNSU(pedido.ultNSU).value_or(0), maximo);
    r.ultNSU = dfe::FormatarNSU(ultimo);
    for (const auto& d : docs)
      if (dfe::NSUParaInteiro(d.nsu) > ultimo && r.docs.size() < 50) {
        r.docs.push_back(d);
        r.ultNSU = d.nsu;
      }
  }
  if (!r.docs.empty()) {
    r.cStat = 138;
    r.xMotivo = "Documento(s) localizado(s)";
  }
  return r;
}

fakes::RespostaDistribuicao TSefazDemo::PorChave(const std::string& chave) const {
  fakes::RespostaDistribuicao r;
  r.dhResp = DataHora(platform::Now());
  if (chave.size() != 44) return r;
  const std::string emitente = chave.substr(6, 14);
  const std::string emissao = DataHora(agora_ - 1);
  r.cStat = 138;
  r.xMotivo = "Documento localizado";
  r.docs.push_back(fakes::DocGzip(Nsu(0), "procNFe_v4.00.xsd",
                                  Troca(fakes::XmlNFeProc(chave, emitente, NomeDoEmitente(emitente)),
                                        {{"2024-05-03T08:00:00-03:00", emissao}, {"2024-05-03T08:00:10-03:00", emissao}})));
  return r;
}

std::string TSefazDemo::TabelaNFe() const {
  std::string t = kCabecalhoTabela;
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
    for (const char* uf : kUFs) t += "\n" + eventosCTe_.SecaoServicos(uf, amb);
  }
  return t;
}

void TSefazDemo::EscreveTabelas(const std::filesystem::path& pastaAplicacao) const {
  std::filesystem::create_directories(pastaAplicacao);
  for (const auto& [nome, texto] : {std::pair<const char*, std::string>{"VORuNFeServicos.ini", TabelaNFe()},
                                    std::pair<const char*, std::string>{"VORuCTeServicos.ini", TabelaCTe()}}) {
    std::ofstream f(pastaAplicacao / nome, std::ios::binary | std::ios::trunc);
    f << texto;
    if (!f) throw std::runtime_error(std::string("não foi possível gravar ") + (pastaAplicacao / nome).string());
  }
}

std::vector<std::string> TSefazDemo::ChavesNFe(const std::string& cnpj) const { return empresas_.at(cnpj).chavesNFe; }

std::string TSefazDemo::ChaveCTe(const std::string& cnpj) const { return empresas_.at(cnpj).chaveCTe; }

}  // namespace demo
