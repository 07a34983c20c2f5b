/*
 * Keeps the login window's non-visual work: the remembered e-mail and the automatic-login
 * credentials in INI files under the CONFPLM folder, the check of a user against the central
 * server, and the lookup of the newest published version. Every value written to those INI files
 * goes through Embaralha, and is read back through Restaura, which uses the same key. Both server
 * reads work the same way: they declare the fields of an in-memory table, let the REST call fill
 * it, then walk its rows. A reply starting with "ERRO", or an exception from the call, becomes a
 * failure result instead of propagating.
 */
#include "app/LoginServico.h"

#include <vector>

#include "app/Versao.h"
#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"

namespace app {

namespace fs = std::filesystem;
using platform::Trim;

namespace {

// Uses mode "E". Restaura uses mode "D" with the same key, so a value written through this
// function must be read back through Restaura.
std::string Embaralha(const std::string& texto) {
  return TCNUtils::Criptografia("E", texto, ChaveCriptografia);
}

// Restores a scrambled value; raises for a value that is not one.
std::string Restaura(const std::string& texto) {
  return TCNUtils::Criptografia("D", texto, ChaveCriptografia);
}

// The remembered-login section is this computer's name, trimmed, so entries are kept per computer.
std::string SecaoComputador() { return Trim(TCNUtils::GetComputerNameFunc()); }

// rfind from position 0 only tests the start of the reply, so "ERRO" elsewhere in the text does
// not count as a failure.
bool ComecaComErro(const std::string& resposta) { return resposta.rfind("ERRO", 0) == 0; }

// The failure's own text, without the facade's "ERRO" prefix.
std::string MotivoDaFalha(const std::string& resposta) {
  std::string motivo = resposta;
  // The longer prefix is tried first so its dot goes too. "ERRO. timeout " gives "timeout". "ERROR
  // x" matches neither prefix and is only trimmed.
  for (const char* prefixo : {"ERRO. ", "ERRO "})
    if (motivo.rfind(prefixo, 0) == 0) {
      motivo.erase(0, std::string(prefixo).size());
      break;
    }
  return Trim(motivo);
}

// Doubles each single quote so the text stays inside an SQL string literal: O'Neil becomes
// O''Neil.
std::string DobraAspas(const std::string& s) { return platform::ReplaceAll(s, "'", "''"); }

// The fields must be declared before the server read fills the table by these names. ValidaUsuario
// reads only some of them.
void DeclaraTabelaUsuario(platform::TMemTable& t) {
  using platform::TFieldType;
  static const platform::TFieldDef campos[] = {
      {"CTUSU_ID", TFieldType::ftInteger, 0},
      {"CTUSU_EMAIL", TFieldType::ftString, 100},
      {"CTUSU_ADMIN", TFieldType::ftString, 2},
      {"CTUSU_SITUACAO", TFieldType::ftString, 2},
      {"CTUSU_NOME", TFieldType::ftString, 40},
      {"CTUSU_SENHA", TFieldType::ftString, 40},
      {"CTUSU_CPF", TFieldType::ftString, 14},
      {"CTUSU_TELEFONE", TFieldType::ftString, 15},
      {"USUEMP_PERMISSAO_ACESSO", TFieldType::ftString, 2},
      {"CTUSU_FOTO", TFieldType::ftBlob, 0},
      {"CTUSU_LIBERADO", TFieldType::ftString, 1},
      {"USUEMP_DOC_DIGITAIS_ACESSO", TFieldType::ftString, 1},
      {"CTUSU_FUNCIONARIO_PELM", TFieldType::ftString, 1},
      {"CTUSU_CLIENTE_PELM", TFieldType::ftString, 20},
      {"CTUSU_MASTER", TFieldType::ftString, 20},
  };
  for (const auto& c : campos) t.FieldDefs().Add(c.Name, c.DataType, c.Size);
}

}  // namespace

// The directory is made only when criar is true. Its errors go into the error_code, so the path is
// returned even if the directory could not be created.
fs::path PastaConfPLM(bool criar) {
  fs::path p = platform::AppFolder() / PastaConfiguracao;
  if (criar) {
    std::error_code ec;
    fs::create_directories(p, ec);
  }
  return p;
}

std::optional<std::string> LerLembrarUsuario() {
  try {
    const fs::path arquivo = PastaConfPLM(true) / ArquivoLembrarUsuario;
    // A missing file means nothing is remembered, and the file is not created.
    if (!fs::exists(arquivo)) return std::nullopt;
    platform::TMemIniFile ini(arquivo);
    const std::string secao = SecaoComputador();
    // A value Restaura cannot restore raises, and the catch turns that into nothing.
    const bool lembrar = Restaura(ini.ReadString(secao, "LEMBRAR")) == "SIM";
    const std::string email = Trim(Restaura(ini.ReadString(secao, "USUARIO")));
    // The e-mail is returned only when LEMBRAR restores to exactly "SIM". With "NAO" it is read
    // but dropped.
    if (lembrar) return email;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

void GravaLembrarUsuario(bool lembrar, const std::string& email) {
  try {
    platform::TMemIniFile ini(PastaConfPLM(true) / ArquivoLembrarUsuario);
    const std::string secao = SecaoComputador();
    // Both keys are rewritten on every save, so turning remembering off stores "NAO" and still
    // keeps the e-mail.
    ini.WriteString(secao, "LEMBRAR", Embaralha(lembrar ? "SIM" : "NAO"));
    ini.WriteString(secao, "USUARIO", Embaralha(Trim(email)));
    // PSW is deleted on every save, so no password key stays in this file.
    ini.DeleteKey(secao, "PSW");
    ini.UpdateFile();
  } catch (const std::exception&) {
  }
}

std::optional<TAcessoAutomatico> LerAcessoAutomatico() {
  try {
    // Passes false so that only looking for the file never creates the folder.
    const fs::path arquivo = PastaConfPLM(false) / ArquivoAcessoAutomatico;
    if (!fs::exists(arquivo)) return std::nullopt;
    platform::TMemIniFile ini(arquivo);
    TAcessoAutomatico a{Trim(Restaura(ini.ReadString("GERAL", "USUARIO"))),
                        Trim(Restaura(ini.ReadString("GERAL", "WRD")))};
    // Both values must be non-empty after trimming. One value alone counts as no automatic login.
    if (!a.Email.empty() && !a.Senha.empty()) return a;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

void GravaAcessoAutomatico(const std::string& email, const std::string& senha) {
  try {
    platform::TMemIniFile ini(PastaConfPLM(true) / ArquivoAcessoAutomatico);
    ini.SetSecret(true);  // the scrambled password
    ini.WriteString("GERAL", "USUARIO", Embaralha(Trim(email)));
    ini.WriteString("GERAL", "WRD", Embaralha(Trim(senha)));
    ini.UpdateFile();
  } catch (const std::exception&) {
  }
}

void ApagaAcessoAutomatico() {
  std::error_code ec;
  // Removal errors, including an absent file, are absorbed by the error_code.
  fs::remove(PastaConfPLM(false) / ArquivoAcessoAutomatico, ec);
}

// Only users with situation 'A' are selected. The LEFT join keeps users without a company link,
// whose USUEMP columns then come back null.
std::string SqlValidaUsuario(const std::string& email) {
  return "SELECT C.*, E.USUEMP_PERMISSAO_ACESSO,E.USUEMP_DOC_DIGITAIS_ACESSO FROM TRELVANO.dbo.CT_USUARIO C "
         "LEFT OUTER JOIN dbo.USUARIO_EMPRESA E ON(E.USUEMP_FK_USUARIO = C.CTUSU_ID) WHERE  CTUSU_SITUACAO = "
         "'A' AND C.CTUSU_EMAIL = '" +
         DobraAspas(Trim(email)) + "'";
}

// Each return that does not set Resultado keeps the default rlEmailOuSenhaInvalido. An unknown
// user, a wrong password and an unrestorable stored password therefore look alike.
TResultadoValidacao ValidaUsuario(const std::string& email, const std::string& senha) {
  TResultadoValidacao r;
  platform::TMemTable tbUsuario;
  DeclaraTabelaUsuario(tbUsuario);
  try {
    TRestEntityTrelvano rest("", "", false);
    // The e-mail is lower-cased here, then trimmed and quote-doubled by SqlValidaUsuario.
    const std::string resposta = rest.get(tbUsuario, SqlValidaUsuario(platform::LowerCase(email)));
    if (ComecaComErro(resposta)) {
      r.Resultado = rlSemComunicacao;
      r.Motivo = MotivoDaFalha(resposta);
      return r;
    }
  } catch (const std::exception& e) {
    r.Resultado = rlSemComunicacao;
    r.Motivo = e.what();
    return r;
  }
  // An inactive or empty table, or a first row without a positive id, means no such user.
  if (!tbUsuario.Active() || tbUsuario.IsEmpty()) return r;
  tbUsuario.First();
  if (tbUsuario.FieldByName("CTUSU_ID").AsInteger() <= 0) return r;
  // The query already demands CTUSU_SITUACAO = 'A', so this branch is reached through
  // CTUSU_LIBERADO not being "S".
  if (tbUsuario.FieldByName("CTUSU_LIBERADO").AsString() != "S" ||
      tbUsuario.FieldByName("CTUSU_SITUACAO").AsString() != "A") {
    r.Resultado = rlContaNaoAtivada;
    return r;
  }
  std::string guardada;
  try {
    guardada = Restaura(tbUsuario.FieldByName("CTUSU_SENHA").AsString());
  } catch (const std::exception&) {
    return r;  // a stored value that cannot be restored counts as a wrong password
  }
  // The restored value is compared as stored against the trimmed input, with case mattering.
  if (guardada != Trim(senha)) return r;

  r.Resultado = rlSucesso;
  // The admin and file-viewing flags start false whatever the row holds. Master and client become
  // true only for exactly "S", while the staff flag stays text.
  auto d = std::make_unique<admin::TDadosBasico>();
  d->UsuarioLogadoID = tbUsuario.FieldByName("CTUSU_ID").AsString();
  d->UsuarioLogadoNome = tbUsuario.FieldByName("CTUSU_NOME").AsString();
  d->UsuarioLogadoEmail = tbUsuario.FieldByName("CTUSU_EMAIL").AsString();
  d->UsuarioLogadoAdmin = false;
  d->UsuarioLogadoVisuArquivos = false;
  d->UsuarioFuncionarioPelm = tbUsuario.FieldByName("CTUSU_FUNCIONARIO_PELM").AsString();
  d->UsuarioMaster = tbUsuario.FieldByName("CTUSU_MASTER").AsString() == "S";
  d->UsuarioClientePelm = tbUsuario.FieldByName("CTUSU_CLIENTE_PELM").AsString() == "S";
  r.Dados = std::move(d);
  return r;
}

TVersaoServidor BuscaVersaoAtualizacao() {
  TVersaoServidor v;
  platform::TMemTable tableAtualizacao;
  tableAtualizacao.FieldDefs().Add("AT_VERSAO", platform::TFieldType::ftString, 30);
  // Every published version is read and the newest is chosen here by
  // number: the text order of the column would put "9.9" above "10.0".
  std::string resposta;
  try {
    TRestEntityTrelvano rest("", "", false);
    resposta = rest.get(tableAtualizacao, "SELECT A.AT_VERSAO FROM dbo.ATUALIZACAO A");
  } catch (const std::exception& e) {
    // The exception is rewritten as an "ERRO " reply, so the one check below handles both kinds of
    // failure.
    resposta = std::string("ERRO ") + e.what();
  }
  if (ComecaComErro(resposta)) {
    v.Falhou = true;
    v.Erro = "Ocorreu um erro ao localizar a versão da atualização. \r" + resposta;
    return v;
  }
  std::vector<std::string> versoes;
  if (tableAtualizacao.Active()) {
    // Records are visited by 1-based record number.
    for (int r = 1; r <= tableAtualizacao.RecordCount(); ++r) {
      tableAtualizacao.SetRecNo(r);
      std::string t = Trim(tableAtualizacao.FieldByName("AT_VERSAO").AsString());
      // Blank values, and versions that CompararVersoes does not rank above 4.99, are dropped
      // before VersaoMaisNova picks the newest.
      if (!t.empty() && CompararVersoes(t, "4.99") > 0) versoes.push_back(t);
    }
  }
  v.Versao = VersaoMaisNova(versoes);
  return v;
}

// Any difference counts, so a server version older than this program also asks for an update.
bool PrecisaAtualizar(const std::string& versaoServidor) { return versaoServidor != VersaoSistema; }

}  // namespace app
