/*
 * Turns the coded fields of NF-e, CT-e and NFS-e into the texts the auxiliary documents print, and
 * holds the two consult notices. Each public function is a one-line call into Buscar with its own
 * constant table of code and text pairs, and the tables stay inside this file, so a new code is
 * added as a new pair in its table. Only the freight modality puts the code before the text; the
 * other lookups return the text alone. Every lookup returns the code unchanged when its table
 * lacks it.
 */
#include "central/report/TextosFiscais.h"

#include <iterator>

namespace central::report {

// The header declares these extern, so every renderer that prints a consult notice reads this one
// definition.
const char* const kConsultaNFe =
    "Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
    "ou no site da Sefaz Autorizadora";
const char* const kConsultaCTe =
    "Consulta de autenticidade no portal nacional do CT-e www.cte.fazenda.gov.br/portal "
    "ou no site da Sefaz Autorizadora";

namespace {

// One code as the XML carries it, paired with the text to print. Both members point at string
// literals, so the tables are filled in before any code runs.
struct Codigo {
  const char* valor;
  const char* texto;
};

// Linear search whose table size comes from the array type, so no count is passed. The comparison
// is on exact text: "01" and "1" are different codes, which matters for the two-digit tables
// kModal and kUnidCarga. With prefixar a match reads "code - text"; without it, the text alone. An
// empty or unknown code comes back as it was given.
template <size_t N>
std::string Buscar(const Codigo (&tabela)[N], const std::string& valor, bool prefixar) {
  for (const auto& c : tabela)
    if (valor == c.valor) return prefixar ? valor + " - " + c.texto : c.texto;
  return valor;
}

const Codigo kModFrete[] = {{"0", "Remetente (CIF)"},        {"1", "Destinatário (FOB)"},
                            {"2", "Terceiros"},              {"3", "Próprio Remetente"},
                            {"4", "Próprio Destinatário"},   {"9", "Sem Transporte"}};
const Codigo kSitNFe[] = {{"1", "Autorizada"}, {"2", "Denegada"}, {"3", "Cancelada"}};
const Codigo kTpCTe[] = {{"0", "Normal"}, {"1", "Complemento de Valores"}, {"2", "Anulação"}, {"3", "Substituto"}};
const Codigo kTpServ[] = {{"0", "Normal"},
                          {"1", "Subcontratação"},
                          {"2", "Redespacho"},
                          {"3", "Redespacho Intermediário"},
                          {"4", "Serviço Vinculado a Multimodal"},
                          {"6", "Transporte de Pessoas"},
                          {"7", "Transporte de Valores"},
                          {"8", "Excesso de Bagagem"}};
const Codigo kToma[] = {{"0", "Remetente"}, {"1", "Expedidor"}, {"2", "Recebedor"}, {"3", "Destinatário"}, {"4", "Outros"}};
const Codigo kModal[] = {{"01", "Rodoviário"}, {"02", "Aéreo"},    {"03", "Aquaviário"},
                         {"04", "Ferroviário"}, {"05", "Dutoviário"}, {"06", "Multimodal"}};
const Codigo kTribIssqn[] = {{"1", "Operação Tributável"}, {"2", "Imunidade"}, {"3", "Exportação de Serviço"},
                             {"4", "Não Incidência"}};
// Two-digit codes: UnidadeCargaCTe("01") gives "KG", while "1" finds no match and is returned as
// "1".
const Codigo kUnidCarga[] = {{"00", "M3"}, {"01", "KG"}, {"02", "TON"}, {"03", "UNIDADE"}, {"04", "LITROS"},
                             {"05", "MMBTU"}};
const Codigo kExigibilidade[] = {{"1", "Exigível"},
                                 {"2", "Não Incidência"},
                                 {"3", "Isenção"},
                                 {"4", "Exportação"},
                                 {"5", "Imunidade"},
                                 {"6", "Exigibilidade Suspensa por Decisão Judicial"},
                                 {"7", "Exigibilidade Suspensa por Processo Administrativo"}};
const Codigo kNaturezaOperacao[] = {{"1", "Tributação no Município"},
                                    {"2", "Tributação Fora do Município"},
                                    {"3", "Isenção"},
                                    {"4", "Imune"},
                                    {"5", "Exigibilidade Suspensa por Decisão Judicial"},
                                    {"6", "Exigibilidade Suspensa por Procedimento Administrativo"}};
const Codigo kRetIssqn[] = {{"1", "Não Retido"}, {"2", "Retido pelo Tomador"}, {"3", "Retido pelo Intermediário"}};

}  // namespace

// The only lookup that prints the code with its text: "9" gives "9 - Sem Transporte", and "5"
// gives "5".
std::string ModalidadeFrete(const std::string& v) { return Buscar(kModFrete, v, true); }
std::string SituacaoResumo(const std::string& v) { return Buscar(kSitNFe, v, false); }
std::string TipoCTe(const std::string& v) { return Buscar(kTpCTe, v, false); }
std::string TipoServicoCTe(const std::string& v) { return Buscar(kTpServ, v, false); }
std::string TomadorCTe(const std::string& v) { return Buscar(kToma, v, false); }
std::string ModalCTe(const std::string& v) { return Buscar(kModal, v, false); }
std::string TributacaoIssqn(const std::string& v) { return Buscar(kTribIssqn, v, false); }
std::string RetencaoIssqn(const std::string& v) { return Buscar(kRetIssqn, v, false); }
std::string UnidadeCargaCTe(const std::string& v) { return Buscar(kUnidCarga, v, false); }
std::string ExigibilidadeIss(const std::string& v) { return Buscar(kExigibilidade, v, false); }
std::string NaturezaOperacaoIss(const std::string& v) { return Buscar(kNaturezaOperacao, v, false); }

}  // namespace central::report
