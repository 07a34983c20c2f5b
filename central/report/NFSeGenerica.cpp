/*
 * Turns a stored NFS-e of any layout into the fields the DANFSE shows. CamposXml and CamposJson
 * flatten the file into CampoNFSe leaves, each with its normalized name and the group names above
 * it, nearest first. LerNFSeGenerica wraps them in a Leitor, which tags every leaf with a party
 * (Papel) and a key with the party's name cut out. It then asks the Leitor, block by block, for
 * the first value whose key is in a list of synonyms. The order of the synonyms is their priority,
 * and filters such as EmRps tell apart values that share a name, like the note's number and the
 * RPS number.
 */
#include "central/report/NFSeGenerica.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "central/report/DocumentoFiscal.h"
#include "central/report/Formatos.h"

namespace central::report {
namespace nfse_generica {

// Lowers ASCII letters and drops "_" and "-", so "Razao_Social" and "razaosocial" match;
// "ns2:Valor_ISS" becomes "ns2:valoriss", then "valoriss".
std::string NomeNormalizado(const std::string& nome) {
  std::string out;
  for (char c : nome)
    if (c != '_' && c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A prefixed name ("ns2:Valor") counts by its local part.
  const auto doisPontos = out.rfind(':');
  return doisPontos == std::string::npos ? out : out.substr(doisPontos + 1);
}

// Depth-first walk. A node without children is a leaf and gives one field when its text is not
// empty; the text of a node that has children is never read.
void JuntaXml(const XmlNode& no, std::vector<std::string>& acima, std::vector<CampoNFSe>& campos) {
  const auto filhos = no.Children();
  if (filhos.empty()) {
    if (auto texto = no.Text(); !texto.empty()) campos.push_back({NomeNormalizado(no.Name()), acima, texto});
    return;
  }
  // The node's own name goes to the front, so the nearest group comes first in `acima`; it is
  // taken off after the children so that each sibling sees the same path.
  acima.insert(acima.begin(), NomeNormalizado(no.Name()));
  for (const auto& f : filhos) JuntaXml(f, acima, campos);
  acima.erase(acima.begin());
}

// The same flattening for JSON. An array is passed its name down to every item, so the scalars of
// "telefones": ["1", "2"] become two fields named "telefones". An object inside an array carries
// the array's name in `acima` twice, once pushed by the array and once by the object. The root is
// called with an empty name and adds nothing to the path.
void JuntaJson(const std::string& nome, const nlohmann::json& v, std::vector<std::string>& acima,
               std::vector<CampoNFSe>& campos) {
  if (v.is_object() || v.is_array()) {
    if (!nome.empty()) acima.insert(acima.begin(), nome);
    if (v.is_object())
      for (const auto& [chave, valor] : v.items()) JuntaJson(NomeNormalizado(chave), valor, acima, campos);
    else
      for (const auto& item : v) JuntaJson(nome, item, acima, campos);
    if (!nome.empty()) acima.erase(acima.begin());
    return;
  }
  // Null and the other non-scalar kinds leave the text empty and are dropped below. Integers are
  // written by to_string; other numbers use the JSON writer's own text.
  std::string texto;
  if (v.is_string())
    texto = v.get<std::string>();
  else if (v.is_boolean())
    texto = v.get<bool>() ? "true" : "false";
  else if (v.is_number_integer())
    texto = std::to_string(v.get<long long>());
  else if (v.is_number())
    texto = v.dump();
  if (!nome.empty() && !texto.empty()) campos.push_back({nome, acima, texto});
}

// Whose value a field is.
enum class Papel { Nota, Prestador, Tomador, Intermediario };

// The party a name speaks of, and the name without it ("razaosocialprestador"
// -> provider, "razaosocial"); Papel::Nota when it names none.
Papel PapelDoNome(const std::string& nome, std::string& resto) {
  struct Marca {
    const char* texto;
    bool inteiro;  // the whole name, not a part of it
    Papel papel;
  };
  // "prestacao" (the service's place, the statement) is no provider.
  static const Marca kMarcas[] = {
      {"intermediario", false, Papel::Intermediario}, {"interm", true, Papel::Intermediario},
      {"tomador", false, Papel::Tomador},             {"toma", true, Papel::Tomador},
      {"destinatario", false, Papel::Tomador},        {"dest", true, Papel::Tomador},
      {"prestador", false, Papel::Prestador},         {"prest", true, Papel::Prestador},
      {"emitente", false, Papel::Prestador},          {"emit", true, Papel::Prestador},
  };
  // Marks are tried in table order, so a name holding two parties takes the first listed:
  // intermediary, then taker, then provider. Long marks match anywhere in the name. Short ones
  // must be the whole name and leave an empty key, as for a group called "toma" or "dest".
  for (const auto& m : kMarcas) {
    if (m.inteiro ? nome == m.texto : nome.find(m.texto) != std::string::npos) {
      resto = nome;
      // Only the first occurrence is cut out: "cnpjprestador" gives the key "cnpj".
      if (!m.inteiro) resto.erase(resto.find(m.texto), std::char_traits<char>::length(m.texto));
      else resto.clear();
      return m.papel;
    }
  }
  // With no party the key is the whole name.
  resto = nome;
  return Papel::Nota;
}

// A field as the blocks look for it: its party and its name without the party.
struct Valor {
  Papel papel = Papel::Nota;
  std::string chave;
  // Points into the vector the Leitor was built from, so that vector must outlive the Leitor.
  const CampoNFSe* campo = nullptr;
  // Substring test on every group above the leaf: Sob("ender") is true under "enderecoprestador".
  bool Sob(const char* parte) const {
    for (const auto& a : campo->acima)
      if (a.find(parte) != std::string::npos) return true;
    return false;
  }
};

// The leaf's own name decides first. Otherwise the nearest group that names a party decides, and
// the key stays the whole leaf name. "CPFCNPJTomador/CNPJ" gives the leaf "cnpj" under
// "cpfcnpjtomador": Papel::Tomador with the key "cnpj".
Valor Classificar(const CampoNFSe& c) {
  Valor v;
  v.campo = &c;
  v.papel = PapelDoNome(c.nome, v.chave);
  if (v.papel != Papel::Nota) return v;
  std::string resto;
  for (const auto& a : c.acima) {
    const Papel p = PapelDoNome(a, resto);
    if (p != Papel::Nota) {
      v.papel = p;
      break;
    }
  }
  return v;
}

class Leitor {
 public:
  // Classifies every field once, keeping the order of the file.
  explicit Leitor(const std::vector<CampoNFSe>& campos) {
    for (const auto& c : campos) valores_.push_back(Classificar(c));
  }

  // The first value, in the order of the names given, of that party whose
  // name is one of them and that `aceita`.
  std::string Primeiro(Papel papel, std::initializer_list<const char*> nomes,
                       const std::function<bool(const Valor&)>& aceita = {}) const {
    // Names are the outer loop, so an earlier synonym wins over a value that comes first in the
    // file; among values with the same key, file order decides. Nothing matching gives an empty
    // text, which callers keep as an empty field.
    for (const char* nome : nomes)
      for (const auto& v : valores_)
        if (v.papel == papel && v.chave == nome && (!aceita || aceita(v))) return v.campo->texto;
    return {};
  }

 private:
  std::vector<Valor> valores_;
};

// A value belongs to the RPS when its key or any group above it contains "rps", as "numero" under
// "identificacaorps" does. This keeps the RPS number and date apart from the note's own.
bool EmRps(const Valor& v) { return v.chave.find("rps") != std::string::npos || v.Sob("rps"); }
bool ForaDeRps(const Valor& v) { return !EmRps(v); }

// Reads one party's block; every lookup is limited to values classified under `p`.
ParteDanfse LerParte(const Leitor& l, Papel p, const NomeMunicipio& municipio) {
  ParteDanfse r;
  // Digits (or the letters of an alphanumeric CNPJ) of 11 or 14 characters.
  const std::string doc = l.Primeiro(p, {"cnpj", "cpf", "cpfcnpj", "cnpjcpf", "documento", "nif"}, [](const Valor& v) {
    const std::string d = NormalizarDocumento(v.campo->texto);
    return d.size() == 11 || d.size() == 14;
  });
  // An absent document, or one whose size is not 11 or 14, leaves an empty text, which
  // FormatarCnpjCpf returns unchanged.
  r.documento = FormatarCnpjCpf(NormalizarDocumento(doc));
  r.nome = l.Primeiro(p, {"razaosocial", "nomerazaosocial", "xnome", "nome", "razao", "nomefantasia"});
  r.inscricaoMunicipal = l.Primeiro(p, {"inscricaomunicipal", "inscmunicipal", "im", "inscricao"});
  r.email = l.Primeiro(p, {"email"});
  r.fone = FormatarFone(SoDigitos(l.Primeiro(p, {"telefone", "fone", "celular"})));
  auto noEndereco = [](const Valor& v) { return v.Sob("endereco") || v.Sob("ender"); };
  const std::string rua = Juntar({l.Primeiro(p, {"tipologradouro"}), l.Primeiro(p, {"logradouro", "xlgr", "rua"})}, " ");
  // The house number is taken from "numero" only inside an address group, so the note's or the
  // RPS's number under the same party is not used.
  const std::string numero =
      Juntar({l.Primeiro(p, {"numeroendereco", "nro"}), l.Primeiro(p, {"numero"}, noEndereco)}, "");
  // Empty parts drop out of Juntar: street "Rua A", number "10", no complement and district
  // "Centro" give "Rua A, 10 - Centro". When no street was found, a leaf called "endereco" stands
  // for the whole street.
  r.endereco = Juntar({Juntar({rua.empty() ? l.Primeiro(p, {"endereco"}) : rua, numero}, ", "),
                       l.Primeiro(p, {"complementoendereco", "complemento", "xcpl"}),
                       l.Primeiro(p, {"bairro", "xbairro"})},
                      " - ");
  const std::string cidade = l.Primeiro(p, {"codigomunicipio", "cmun", "cidade", "municipio", "xmun", "nomemunicipio"});
  const std::string uf = l.Primeiro(p, {"uf", "siglauf", "estado"});
  r.municipio = NomeDoMunicipio(municipio, cidade, uf);
  r.cep = FormatarCep(SoDigitos(l.Primeiro(p, {"cep"})));
  // A party with neither a document nor a name counts as absent.
  r.presente = !r.documento.empty() || !r.nome.empty();
  return r;
}

// Empty or unreadable text counts as 0.
double Numero(const std::string& texto) {
  double v = 0;
  return LerDecimal(texto, v) ? v : 0;
}

// Two decimal places, a form LerDecimal reads back.
std::string Texto(double v) {
  char b[48];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

}  // namespace nfse_generica

std::string NomeDoMunicipio(const NomeMunicipio& nome, const std::string& codigo, const std::string& uf) {
  // The lookup is asked only when it is set and there is a code.
  std::string n = nome && !codigo.empty() ? nome(codigo) : std::string();
  if (!n.empty()) return n;
  // An empty answer falls back to code and state, and Juntar drops an empty state, so the callers
  // below that pass no state show the bare code.
  return Juntar({codigo, uf}, " - ");
}

std::vector<CampoNFSe> CamposXml(const XmlNode& raiz) {
  std::vector<CampoNFSe> campos;
  std::vector<std::string> acima;
  // A null root gives no fields.
  if (raiz) nfse_generica::JuntaXml(raiz, acima, campos);
  return campos;
}

std::vector<CampoNFSe> CamposJson(const std::string& texto) {
  std::vector<CampoNFSe> campos;
  // Parses without exceptions; invalid text comes back as a discarded value.
  const auto json = nlohmann::json::parse(texto, nullptr, false);
  if (json.is_discarded() || !(json.is_object() || json.is_array())) return campos;
  std::vector<std::string> acima;
  nfse_generica::JuntaJson("", json, acima, campos);
  return campos;
}

NotaServicoDanfse LerNFSeGenerica(const std::vector<CampoNFSe>& campos, const NomeMunicipio& municipio) {
  using namespace nfse_generica;
  // `l` points into `campos`, which lives through this whole call.
  const Leitor l(campos);
  const Papel nota = Papel::Nota;
  NotaServicoDanfse n;
  n.prestador = LerParte(l, Papel::Prestador, municipio);
  n.tomador = LerParte(l, Papel::Tomador, municipio);
  n.intermediario = LerParte(l, Papel::Intermediario, municipio);

  // Values of the RPS and of an address are excluded, so "numero" here means the note's own
  // number.
  n.numero = l.Primeiro(nota, {"numeronfse", "numeronfe", "numeronota", "nnfse", "numero"},
                        [](const Valor& v) { return ForaDeRps(v) && !v.Sob("endereco"); });
  n.codigoVerificacao = l.Primeiro(
      nota, {"codigoverificacao", "codverificacao", "codigoautenticidade", "chavevalidacao", "codigovalidacao"});
  n.emissao = FormatarDataHora(l.Primeiro(
      nota, {"dataemissaonfse", "dataemissaonfe", "datahoraemissao", "dhemi", "dataemissao", "dtemissao"}, ForaDeRps));
  n.competencia = FormatarData(
      l.Primeiro(nota, {"competencia", "datacompetencia", "dcompet", "datafatogeradornfe", "datafatogerador"}));
  n.numeroDps = l.Primeiro(nota, {"numerorps", "numero"}, EmRps);
  n.serieDps = l.Primeiro(nota, {"serierps", "serie"}, EmRps);
  n.emissaoDps = FormatarDataHora(l.Primeiro(nota, {"dataemissaorps", "dataemissao"}, EmRps));

  n.codTribNac = l.Primeiro(nota, {"itemlistaservico", "ctribnac", "codigolistaservico", "itemservico"});
  n.codTribMun =
      l.Primeiro(nota, {"codigotributacaomunicipio", "codigoservico", "ctribmun", "codservico", "codigoatividade"});
  n.descricao =
      l.Primeiro(nota, {"discriminacao", "discriminacaoservico", "descricaoservico", "xdescserv", "descricao"});
  n.localPrestacao = NomeDoMunicipio(
      municipio, l.Primeiro(nota, {"municipioprestacao", "codigomunicipioprestacao", "localprestacao",
                                   "municipioprestacaoservico", "cidadeprestacao"}),
      "");
  n.municipioIncidencia = NomeDoMunicipio(municipio, l.Primeiro(nota, {"municipioincidencia"}), "");
  const std::string retido = l.Primeiro(nota, {"issretido", "retido", "tpretissqn"});
  if (!retido.empty()) {
    // Only the first character counts: "true", "1" and "S" give Retido, while "false", "2" and "N"
    // give Não Retido. With no such field, retencao is left as it was.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(retido[0])));
    n.retencao = c == 't' || c == '1' || c == 's' ? "Retido" : "Não Retido";
  }

  n.vServ = l.Primeiro(nota, {"valorservicos", "valorservico", "vserv", "valortotalservicos", "valortotal",
                              "valornfse", "valornota"});
  n.vDescIncond = l.Primeiro(nota, {"descontoincondicionado", "valordescontoincondicionado", "vdescincond"});
  n.vDescCond = l.Primeiro(nota, {"descontocondicionado", "valordescontocondicionado", "vdesccond"});
  n.vBC = l.Primeiro(nota, {"basecalculo", "valorbasecalculo", "vbc", "valorbase"});
  n.aliquota = l.Primeiro(nota, {"aliquotaservicos", "aliquota", "aliquotaiss", "aliquotaissqn", "paliq"});
  n.vIss = l.Primeiro(nota, {"valoriss", "valorissqn", "vissqn", "viss"});
  n.vLiq = l.Primeiro(nota, {"valorliquidonfse", "valorliquido", "vliq"});
  // Retentions: the federal taxes and the retained ISS the note names.
  bool temRetencao = false;
  double retencoes = 0;
  // Each tax counts once, by its first value. Any one present sets temRetencao, even when it is 0.
  for (const char* nome : {"valorpis", "valorcofins", "valorinss", "valorir", "valorcsll", "valorissretido"}) {
    const std::string v = l.Primeiro(nota, {nome});
    if (v.empty()) continue;
    temRetencao = true;
    retencoes += Numero(v);
  }
  if (temRetencao) n.vRetencoes = Texto(retencoes);
  // With no base of calculation, the service value stands for it.
  if (n.vBC.empty()) n.vBC = n.vServ;
  // The net value is derived only when the file has none, names some retention and has a service
  // value. Service 1000, retentions 150 and an unconditional discount of 50 give "800.00".
  if (n.vLiq.empty() && temRetencao && !n.vServ.empty())
    n.vLiq = Texto(Numero(n.vServ) - retencoes - Numero(n.vDescIncond) - Numero(n.vDescCond));
  // Some layouts write the rate as a fraction (0.05 for 5 %): the tax it
  // gives on the base tells which.
  const double aliquota = Numero(n.aliquota), base = Numero(n.vBC), iss = Numero(n.vIss);
  // A rate of 0.05 on a base of 1000 with ISS 50 gives 50, within 0.015, so the rate becomes
  // "5.00". A rate already in percent, 5, fails `aliquota < 1`. A percent rate of 0.5 with base
  // 1000 and ISS 5 gives 500, far from 5, and stays as written.
  if (aliquota > 0 && aliquota < 1 && iss > 0 && std::fabs(base * aliquota - iss) < 0.015)
    n.aliquota = Texto(aliquota * 100);

  n.informacoes = Juntar({l.Primeiro(nota, {"outrasinformacoes", "informacoescomplementares", "infcompl", "xinfcomp"}),
                          l.Primeiro(nota, {"observacao", "observacoes"})},
                         "\n");
  const std::string situacao = l.Primeiro(nota, {"statusnfe", "statusnfse", "situacaonfse", "situacao", "status"});
  // Cancelled when the status is the letter "C" or its text, passed through NormalizarDocumento,
  // contains "CANCEL".
  n.cancelada = situacao == "C" || NormalizarDocumento(situacao).find("CANCEL") != std::string::npos;
  // Only a value starting with "http" is taken, so a "qrcode" value that is not a link is skipped.
  n.link = l.Primeiro(nota, {"linknfse", "linkconsulta", "urlnfse", "link", "url", "qrcode"},
                      [](const Valor& v) { return v.campo->texto.rfind("http", 0) == 0; });
  return n;
}

}  // namespace central::report
