#pragma once
// The DANFSE of an NFS-e (portrait), in the blocks of the national NFS-e's
// auxiliary document: access key and QR code, numbers and dates of the
// NFS-e and its DPS, issuer (provider), taker, intermediary, service,
// municipal taxation, totals and complementary information.
//
// It is rendered from what the program stored for the note: the stored file
// and the note's row. Notes in the national layout are read in full; notes
// of the municipal ABRASF layouts fill the same blocks with what they carry
// (they have no access key); a note of any other provider's layout (XML, or
// JSON for the providers that answer in it) is read by the names its
// elements commonly carry (the São Paulo layout's "RazaoSocialPrestador",
// "CPFCNPJTomador/CNPJ", "ValorServicos" ...). Whatever the file lacks
// comes from the row, and a file the renderer cannot read at all leaves the
// row alone to fill the document.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace central::report {

// Name ("CAMPINAS - SP") of an IBGE municipality code; empty when unknown.
using NomeMunicipio = std::function<std::string(const std::string& codigoIbge)>;

// What the program recorded about a taken note beside its file, and the
// company that took it.
struct RegistroNFSe {
  std::string numero, codigoVerificacao;
  std::string emissao;  // "yyyy-mm-dd hh:nn:ss" (or ISO)
  std::string valor;    // decimal text
  std::string situacao;  // "C": cancelled
  std::string cnpjPrestador, razaoPrestador;
  std::string uf, codigoMunicipio, municipio;  // of the issuing municipality
  std::string outrasInformacoes, informacoesComplementares;
  std::string cnpjTomador, razaoTomador;  // the company
};

struct ParteDanfse {
  bool presente = false;
  std::string documento, inscricaoMunicipal, nome, endereco, municipio, cep, fone, email;
};

// A note as the DANFSE prints it (texts ready to print but the values,
// which are decimal texts).
struct NotaServicoDanfse {
  std::string chave, numero, codigoVerificacao, competencia, emissao;
  std::string numeroDps, serieDps, emissaoDps, localEmissao;
  ParteDanfse prestador, tomador, intermediario;
  std::string codTribNac, descTribNac, codTribMun, localPrestacao, descricao;
  std::string tributacao, municipioIncidencia, retencao;
  std::string vServ, vDescIncond, vDescCond, vBC, aliquota, vIss, vRetencoes, vLiq;
  std::string informacoes, link;
  bool homologacao = false;
  bool cancelada = false;
};

// Reads the stored file (`arquivo`: its bytes, XML or JSON; may be empty)
// of a note and completes it from its row. Throws RenderError when the file
// is an XML of another kind of document (an NF-e, a CT-e).
NotaServicoDanfse LerNotaServico(const std::string& arquivo, const RegistroNFSe& registro,
                                 const NomeMunicipio& municipio = {});

// The CNPJ/CPF (digits and letters only) of the note's parties: provider,
// taker and intermediary.
std::vector<std::string> Participantes(const NotaServicoDanfse& nota);

void GerarDanfse(const NotaServicoDanfse& nota, const std::filesystem::path& pdf);

}  // namespace central::report
