/*
 * Serves municipal NFS-e consults from a local TLS server, one path per municipality. The
 * constructor builds the notes the demo companies take from kNotasTomadas, reads each fixture
 * answer up front and registers one handler per municipality. Atende answers a request in the
 * municipality's dialect, with the requester's taken notes or a note-less reply. ApontaTabela
 * rewrites a municipality table so the listed municipalities' service addresses, and flagged
 * namespaces, point at this server; the remaining accessors report the URLs, notes and requests
 * received.
 */
#include "demo/NFSeMunicipalDemo.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "fakes/FakeNFSe.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfigProvedor.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "platform/Text.h"
#include "support/Fixtures.h"

namespace demo {
namespace {

using nfse::mensagem::Elemento;
using nfse::mensagem::Escapar;

// The answer of a municipality's service in its dialect: with the notes the
// requester took there (none: the dialect's answer without notes).
enum class TForma {
  Fixture,   // the dialect's answer without notes, from its test folder
  SmarAPD,   // ABRASF 2.03 reply as escaped text in "return" (SmarAPD)
  SaoPaulo,  // São Paulo's reply document as escaped text in "RetornoXML"
  Barueri,   // Barueri's result with an OK message and no list
};

struct TMunicipioDemo {
  int CodigoIBGE;
  TForma Forma;
  const char* Pasta;  // the dialect's folder below tests/fixtures/nfse (TForma::Fixture)
  // The municipality's provider declares the service namespace of the table
  // ("NameSpace"), which its row does not give: the stand-in here declares
  // its own address as that namespace.
  bool NameSpaceProprio = false;
  // The same for the namespace of its messages ("XMLNameSpace").
  bool XMLNameSpaceProprio = false;
};

// The municipalities of the download window's services-taken consult, in its
// order; the demo companies' own are among them.
const TMunicipioDemo kMunicipios[] = {
    {3523404, TForma::Fixture, "fintel", false, true},
    {3550308, TForma::SaoPaulo, ""},
    {3530607, TForma::Fixture, "smarapd"},
    {3501608, TForma::Fixture, "tiplan"},
    {3552205, TForma::Fixture, "dsf"},
    {3205200, TForma::SmarAPD, ""},
    {3505708, TForma::Barueri, ""},
    {3530805, TForma::Fixture, "sigcorp"},
    {3522505, TForma::Fixture, "siltecnologia", true},
    {3549904, TForma::Fixture, "dsf"},
    {3170107, TForma::Fixture, "webiss"},
    {3170206, TForma::Fixture, "prodaub"},
    {3144805, TForma::Fixture, "abaco"},
    {4304606, TForma::Fixture, "infisc"},
    {3551702, TForma::Fixture, "smarapd"},
    {3556503, TForma::Fixture, "govdigital"},
    {2914802, TForma::Fixture, "webiss"},
    {3509502, TForma::Fixture, "isscampinas"},
    {3504008, TForma::Fixture, "fiorilli"},
    {3530300, TForma::Fixture, "pronim"},
};

// The notes each demo company takes in its own municipality, two per
// company: the municipality, the number, the service provider (CNPJ, name,
// municipal registration), what it provided and for how much.
struct TNotaTomada {
  // Joins a row to every company whose CodigoMunicipio is equal.
  int CodigoMunicipio;
  const char* UF;
  const char* Numero;
  const char* CNPJ;
  const char* Nome;
  const char* InscricaoMunicipal;
  const char* Discriminacao;
  // Service value; the ISS written is 2 % of it.
  double Valor;
};
// Only 3550308 and 3205200 have rows, so only the companies there get notes, two each.
const TNotaTomada kNotasTomadas[] = {
    {3550308, "SP", "2301", "31415926000171", "ASSESSORIA CONTABIL PAULISTANA LTDA", "48151623",
     "Assessoria contábil do mês", 1850.00},
    {3550308, "SP", "2302", "27182818000129", "LIMPEZA E CONSERVACAO BOM RETIRO LTDA", "42424242",
     "Limpeza e conservação", 920.50},
    {3205200, "ES", "501", "16180339000157", "INFORMATICA PRAIA DA COSTA LTDA", "101010",
     "Suporte técnico em informática", 640.00},
    {3205200, "ES", "502", "14142135000104", "MANUTENCAO PREDIAL ITAPUA LTDA", "202020", "Manutenção predial", 1275.90},
};

std::string Valor(double v) {
  char buf[32];
  // Two decimals: 920.5 gives "920.50"; the decimal point follows the C locale in effect.
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Escapes text for element content; also used to embed a whole XML reply as text inside a SOAP
// element.
std::string Escapar(const std::string& xml) { return nfse::EscaparTextoXml(xml); }

}  // namespace

TNFSeMunicipalDemo::TNFSeMunicipalDemo(const fakes::TestPki& pki, platform::TDateTime agora,
                                       const std::vector<TEmpresaDemo>& empresas)
    : srv_(pki, [] {
        fakes::TlsServer::Options o;
        // The server asks for no client certificate and accepts any one presented.
        o.requireClientCertificate = false;
        o.acceptAnyClientCertificate = true;
        return o;
      }()) {
  for (const auto& e : empresas) {
    // Counted per company, so its first note is dated agora - 2 and its second agora - 1.
    int ordem = 0;
    for (const auto& t : kNotasTomadas) {
      if (t.CodigoMunicipio != e.CodigoMunicipio) continue;
      TNota n;
      n.Numero = t.Numero;
      // E.g. "DEMO2301" for note 2301.
      n.CodigoVerificacao = std::string("DEMO") + t.Numero;
      n.Emissao = agora - 3 + ++ordem;  // a day or two back
      n.PrestadorCNPJ = t.CNPJ;
      n.PrestadorNome = t.Nome;
      n.PrestadorIM = t.InscricaoMunicipal;
      n.TomadorCNPJ = e.CNPJ;
      n.TomadorNome = e.Nome;
      n.CodigoMunicipio = t.CodigoMunicipio;
      n.UF = t.UF;
      n.Valor = t.Valor;
      n.Discriminacao = t.Discriminacao;
      notas_.push_back(n);
    }
  }
  for (const auto& m : kMunicipios) {
    const int codigo = m.CodigoIBGE;
    // Read at the start, so that a missing file stops the demo at once.
    if (m.Forma == TForma::Fixture)
      semNotas_.emplace(codigo, fakes::FakeNFSe::Arquivo(
                                    testsupport::Fixture(std::string("nfse/") + m.Pasta + "/resposta-vazia.xml")));
    // Each handler captures this and the code and hands the request to Atende.
    srv_.On("/nfse/" + std::to_string(codigo), [this, codigo](const fakes::Request& r) { return Atende(codigo, r); });
  }
}

std::vector<int> TNFSeMunicipalDemo::Municipios() const {
  std::vector<int> r;
  // In kMunicipios order.
  for (const auto& m : kMunicipios) r.push_back(m.CodigoIBGE);
  return r;
}

std::string TNFSeMunicipalDemo::Url(int codigoIBGE) const { return srv_.Url("/nfse/" + std::to_string(codigoIBGE)); }

std::vector<std::string> TNFSeMunicipalDemo::NumerosTomados(const std::string& cnpj) const {
  std::vector<std::string> r;
  // In constructor order: by company, then by kNotasTomadas row.
  for (const auto& n : notas_)
    if (n.TomadorCNPJ == cnpj) r.push_back(n.Numero);
  return r;
}

std::size_t TNFSeMunicipalDemo::Requisicoes(int codigoIBGE) const {
  // Counts every recorded request on that municipality's path, of any kind.
  const std::string path = "/nfse/" + std::to_string(codigoIBGE);
  const auto todas = srv_.Requests();
  return static_cast<std::size_t>(
      std::count_if(todas.begin(), todas.end(), [&](const fakes::Request& r) { return r.path == path; }));
}

// A note in the ABRASF 2.03 layout.
std::string TNFSeMunicipalDemo::CompNfse(const TNota& n) {
  // The same provider fragment serves both IdentificacaoPrestador and the declaration's Prestador.
  const std::string prestador =
      Elemento("CpfCnpj", Elemento("Cnpj", n.PrestadorCNPJ)) + Elemento("InscricaoMunicipal", n.PrestadorIM);
  const std::string municipio = Elemento("CodigoMunicipio", std::to_string(n.CodigoMunicipio));
  // ISS is 2 % of the value with rate "2.00": 1850.00 gives 37.00; ValorLiquidoNfse below is the
  // full value.
  const std::string servico =
      Elemento("Valores", Elemento("ValorServicos", Valor(n.Valor)) + Elemento("ValorIss", Valor(n.Valor * 0.02)) +
                              Elemento("Aliquota", "2.00")) +
      Elemento("IssRetido", "2") + Elemento("ItemListaServico", "17.01") +
      Elemento("Discriminacao", Escapar(n.Discriminacao)) + municipio + Elemento("ExigibilidadeISS", "1");
  // Competencia is the emission day without time.
  const std::string declaracao =
      Elemento("Competencia", platform::FormatDateTime("yyyy-mm-dd", n.Emissao)) + Elemento("Servico", servico) +
      Elemento("Prestador", prestador) +
      Elemento("TomadorServico",
               Elemento("IdentificacaoTomador", Elemento("CpfCnpj", Elemento("Cnpj", n.TomadorCNPJ))) +
                   Elemento("RazaoSocial", Escapar(n.TomadorNome)));
  // The note's Id is "nfse" plus its number; the municipality fragment is reused for the service,
  // the provider's address and OrgaoGerador.
  return Elemento("CompNfse",
                  "<Nfse versao=\"2.03\"><InfNfse Id=\"nfse" + n.Numero + "\">" + Elemento("Numero", n.Numero) +
                      Elemento("CodigoVerificacao", n.CodigoVerificacao) +
                      Elemento("DataEmissao", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.Emissao)) +
                      Elemento("ValoresNfse", Elemento("BaseCalculo", Valor(n.Valor)) + Elemento("Aliquota", "2.00") +
                                                  Elemento("ValorIss", Valor(n.Valor * 0.02)) +
                                                  Elemento("ValorLiquidoNfse", Valor(n.Valor))) +
                      Elemento("PrestadorServico", Elemento("IdentificacaoPrestador", prestador) +
                                                       Elemento("RazaoSocial", Escapar(n.PrestadorNome)) +
                                                       Elemento("Endereco", municipio + Elemento("Uf", n.UF))) +
                      Elemento("OrgaoGerador", municipio + Elemento("Uf", n.UF)) +
                      Elemento("DeclaracaoPrestacaoServico", Elemento("InfDeclaracaoPrestacaoServico", declaracao)) +
                      "</InfNfse></Nfse>");
}

// A note in São Paulo's layout.
std::string TNFSeMunicipalDemo::NFeSaoPaulo(const TNota& n) {
  // Each note declares an empty default namespace, as the Cabecalho does, taking it out of the
  // reply's namespace; the rate is written as 0.02 while ValorISS is 2 % of the value.
  return "<NFe xmlns=\"\">" +
         Elemento("ChaveNFe", Elemento("InscricaoPrestador", n.PrestadorIM) + Elemento("NumeroNFe", n.Numero) +
                                  Elemento("CodigoVerificacao", n.CodigoVerificacao)) +
         Elemento("DataEmissaoNFe", platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", n.Emissao)) +
         Elemento("CPFCNPJPrestador", Elemento("CNPJ", n.PrestadorCNPJ)) +
         Elemento("RazaoSocialPrestador", Escapar(n.PrestadorNome)) +
         Elemento("EnderecoPrestador", Elemento("Cidade", std::to_string(n.CodigoMunicipio)) + Elemento("UF", n.UF)) +
         Elemento("StatusNFe", "N") + Elemento("TributacaoNFe", "T") + Elemento("OpcaoSimples", "0") +
         Elemento("ValorServicos", Valor(n.Valor)) + Elemento("CodigoServico", "02919") +
         Elemento("AliquotaServicos", "0.02") + Elemento("ValorISS", Valor(n.Valor * 0.02)) +
         Elemento("ISSRetido", "false") + Elemento("CPFCNPJTomador", Elemento("CNPJ", n.TomadorCNPJ)) +
         Elemento("RazaoSocialTomador", Escapar(n.TomadorNome)) + Elemento("Discriminacao", Escapar(n.Discriminacao)) +
         "</NFe>";
}

fakes::Reply TNFSeMunicipalDemo::Atende(int codigoIBGE, const fakes::Request& r) const {
  // A consult of the services taken (not of those provided) gets the notes
  // of this municipality taken by a company the request names.
  const bool tomados =
      r.body.find("ServicoTomado") != std::string::npos || r.body.find("NFeRecebidas") != std::string::npos;
  std::vector<const TNota*> notas;
  // A note joins only when its taker's CNPJ appears somewhere in the body, so a request naming no
  // demo CNPJ gets an empty list.
  for (const auto& n : notas_)
    if (tomados && n.CodigoMunicipio == codigoIBGE && r.body.find(n.TomadorCNPJ) != std::string::npos)
      notas.push_back(&n);

  // Atende's calls come from the handlers the constructor registers, each with a kMunicipios code,
  // so the search finds it.
  const auto m = std::find_if(std::begin(kMunicipios), std::end(kMunicipios),
                              [&](const TMunicipioDemo& x) { return x.CodigoIBGE == codigoIBGE; });
  switch (m->Forma) {
    case TForma::Fixture:
      // The preloaded note-less file whatever was asked; .at finds it because the constructor
      // loaded one for every Fixture row.
      return semNotas_.at(codigoIBGE);
    case TForma::SmarAPD: {
      std::string lista;
      // The notes as CompNfse inside ListaNfse; the whole reply is escaped into the SOAP 1.1
      // return element, e.g. notes 501 and 502 for the ES company's taken-services request.
      for (const TNota* n : notas) lista += CompNfse(*n);
      const std::string resposta =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ConsultarNfseResposta "
          "xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" +
          Elemento("ListaNfse", lista) + "</ConsultarNfseResposta>";
      return fakes::FakeNFSe::Soap11("<ns2:consultarNfseResponse xmlns:ns2=\"http://nfse.abrasf.org.br\"><return>" +
                                     Escapar(resposta) + "</return></ns2:consultarNfseResponse>");
    }
    case TForma::SaoPaulo: {
      std::string documento = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RetornoConsulta xmlns=\"" +
                              std::string(nfse::kNameSpaceSaoPaulo) +
                              "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso></Cabecalho>";
      for (const TNota* n : notas) documento += NFeSaoPaulo(*n);
      documento += "</RetornoConsulta>";
      // Received notes for a taken-services consult, issued ones otherwise; the document is
      // escaped into RetornoXML.
      const std::string operacao = tomados ? "ConsultaNFeRecebidas" : "ConsultaNFeEmitidas";
      return fakes::FakeNFSe::Soap11("<" + operacao + "Response xmlns=\"" + std::string(nfse::kNameSpaceSaoPaulo) +
                                     "\"><RetornoXML>" + Escapar(documento) + "</RetornoXML></" + operacao +
                                     "Response>");
    }
    case TForma::Barueri:
      // An OK code with no list even when notes match, in SOAP 1.2.
      return fakes::FakeNFSe::Soap12(
          "<ConsultaNFeRecebidaPeriodoResponse xmlns=\"" + std::string(nfse::kNameSpaceBarueri) +
          "\"><ConsultaNFeRecebidaPeriodoResult><ListaMensagemRetorno><Codigo>OK200</Codigo></ListaMensagemRetorno>"
          "</ConsultaNFeRecebidaPeriodoResult></ConsultaNFeRecebidaPeriodoResponse>");
  }
  // Each of the four forms returns above, so this runs only for a value outside them.
  return fakes::Reply::Status(404, "not found");
}

std::string TNFSeMunicipalDemo::ApontaTabela(const std::string& tabela) const {
  // Headers as "[code]" so they compare with trimmed table lines exactly.
  std::set<std::string> secoes, comNameSpace, comXMLNameSpace;
  for (const auto& m : kMunicipios) {
    secoes.insert("[" + std::to_string(m.CodigoIBGE) + "]");
    if (m.NameSpaceProprio) comNameSpace.insert("[" + std::to_string(m.CodigoIBGE) + "]");
    if (m.XMLNameSpaceProprio) comXMLNameSpace.insert("[" + std::to_string(m.CodigoIBGE) + "]");
  }
  auto ehNameSpace = [](const std::string& chave, const char* nome) {
    // ProNameSpace/HomNameSpace (or the XMLNameSpace pair), ignoring case.
    return platform::SameText(chave, std::string("Pro") + nome) || platform::SameText(chave, std::string("Hom") + nome);
  };
  // The address keys: "Pro" or "Hom" and a service name.
  auto endereco = [](const std::string& chave) {
    // Keys shorter than four characters or without the Pro/Hom prefix are kept; the rest count as
    // addresses when they name a service of nfse::kChavesEnderecos, ignoring case.
    if (chave.size() < 4 || !(platform::StartsText("Pro", chave) || platform::StartsText("Hom", chave))) return false;
    const std::string servico = chave.substr(3);
    return std::any_of(
        nfse::kChavesEnderecos.begin(), nfse::kChavesEnderecos.end(),
        [&](const nfse::TChaveEndereco& c) { return platform::SameText(servico, std::string(c.Chave)); });
  };
  // Output keeps the table's line break: CRLF when any CRLF appears, else LF.
  const std::string quebra = tabela.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> linhas = platform::SplitString(platform::ReplaceAll(tabela, "\r\n", "\n"), "\n");
  // A trailing break would leave an empty last piece and add a blank line to the output.
  if (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
  std::string t;
  std::size_t apontados = 0;
  bool jogado = false, nameSpace = false, xmlNameSpace = false;
  for (const std::string& linha : linhas) {
    const std::string l = platform::Trim(linha);
    // A header resets jogado and both namespace flags for the lines that follow it.
    if (!l.empty() && l.front() == '[') {
      jogado = secoes.count(l) > 0;
      nameSpace = comNameSpace.count(l) > 0;
      xmlNameSpace = comXMLNameSpace.count(l) > 0;
      t += linha + quebra;
      // Of the address keys only Recepcionar is written, right after the header; the section's own
      // address lines are dropped below.
      if (jogado) {
        // Every service of the municipality at its address here.
        const std::string url = Url(std::stoi(l.substr(1, l.size() - 2)));
        t += "ProRecepcionar=" + url + quebra + "HomRecepcionar=" + url + quebra;
        if (nameSpace) t += "ProNameSpace=" + url + quebra + "HomNameSpace=" + url + quebra;
        if (xmlNameSpace) t += "ProXMLNameSpace=" + url + quebra + "HomXMLNameSpace=" + url + quebra;
        ++apontados;
      }
      continue;
    }
    const auto igual = l.find('=');
    const std::string chave = igual == std::string::npos ? std::string() : platform::Trim(l.substr(0, igual));
    // In a pointed section, drops address lines and flagged namespace lines so the values written
    // after the header are the only ones; comments starting with ';' and lines without '=' are
    // kept.
    if (jogado && igual != std::string::npos && l.front() != ';' && (endereco(chave) || (nameSpace && ehNameSpace(chave, "NameSpace")) ||
                                                       (xmlNameSpace && ehNameSpace(chave, "XMLNameSpace"))))
      continue;
    t += linha + quebra;
  }
  // The count of pointed headers must equal the number of distinct codes, or the table is rejected
  // and no municipality is left at its own address.
  if (apontados != secoes.size())
    throw std::runtime_error("a tabela de municípios da NFS-e não tem todos os municípios da demonstração");
  return t;
}

}  // namespace demo
