/*
 * Builds, checks and takes apart the 44-digit access key with plain digit slicing. Trecho cuts
 * 1-based spans from the key's digits, and every field reader returns 0 or an empty text when the
 * key is too short. GerarChaveAcesso joins the zero-padded fields and appends the Modulo11 digit.
 * ChaveAcessoValida checks that digit, the state code, the year and month, and the issuer document
 * chosen by CNPJCPFEmitenteDaChave. A random numeric code is drawn from one process-wide
 * generator, which a mutex guards, until it passes CodigoNumericoValido.
 */
#include "dfe/core/ChaveAcesso.h"

#include <array>
#include <mutex>
#include <random>

#include "dfe/core/TextoFiscal.h"
#include "dfe/core/ValidadoresFiscais.h"
#include "platform/Errors.h"

namespace dfe::util {

namespace {

// Digits [from, from + count) of the key's digits (positions from 1); empty
// when the key is too short.
std::string Trecho(const std::string& digits, std::size_t from, std::size_t count) {
  // from must be at least 1. For example, Trecho(digits, 7, 14) needs 20 digits and returns digits
  // 7 to 20.
  if (digits.size() < from - 1 + count) return {};
  return digits.substr(from - 1, count);
}

int64_t TrechoNumerico(const std::string& digits, std::size_t from, std::size_t count) {
  return DigitosComoNumero(Trecho(digits, from, count)).value_or(0);
}

// One generator for the process, seeded once.
int64_t Aleatorio(int64_t limite) {
  // The engine is shared by all threads, so each draw takes the lock. The result lies in [0,
  // limite - 1].
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard lock(mutex);
  return std::uniform_int_distribution<int64_t>(0, limite - 1)(engine);
}

// Codes that CodigoNumericoValido rejects for 8-digit and 7-digit numeric codes, 20 of each.
constexpr std::array<int64_t, 20> kInvalidos8 = {
    0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777, 88888888, 99999999,
    12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
constexpr std::array<int64_t, 20> kInvalidos7 = {
    0,       1111111, 2222222, 3333333, 4444444, 5555555, 6666666, 7777777, 8888888, 9999999,
    1234567, 2345678, 3456789, 4567890, 5678901, 6789012, 7890123, 8901234, 9012345, 123456};

}  // namespace

std::string GerarChaveAcesso(int codigoUF, platform::TDateTime dataEmissao, std::string_view cnpjCpf,
                             int serie, int numero, int tipoEmissao, int codigoNumerico, int modelo) {
  // A drawn code is always 8 digits wide, whatever the model.
  int64_t codigo = codigoNumerico;
  if (codigo == 0 || codigo == -1)
    codigo = GerarCodigoNumerico(numero, 8);
  else if (codigo < 0)
    codigo = 0;

  int ano = 0, mes = 0, dia = 0;
  platform::DecodeDate(dataEmissao, ano, mes, dia);

  std::string documento = SoDigitos(cnpjCpf);
  // An 11-digit CPF becomes "000" plus the CPF, which puts it in positions 10-20.
  if (documento.size() < 14) documento.insert(0, 14 - documento.size(), '0');

  // The widths are 2+2+2+14+2+3+9+1+8, giving 43 digits; Modulo11 over them gives the 44th.
  std::string chave = ZerosAEsquerda(codigoUF, 2) + ZerosAEsquerda(ano % 100, 2) + ZerosAEsquerda(mes, 2) +
                      documento + ZerosAEsquerda(modelo, 2) + ZerosAEsquerda(serie, 3) +
                      ZerosAEsquerda(numero, 9) + ZerosAEsquerda(tipoEmissao, 1) + ZerosAEsquerda(codigo, 8);
  return chave + std::to_string(Modulo11(chave));
}

bool CalcularDigitoChave(int& digito, std::string_view chave) {
  digito = 0;
  const std::string digits = SoDigitos(chave);
  if (digits.size() != 43) return false;
  digito = Modulo11(digits);
  return true;
}

bool ChaveAcessoValida(std::string_view chave) {
  // Any exception from the helpers is turned into false.
  try {
    const std::string digits = SoDigitos(chave);
    if (digits.size() != 44) return false;
    int digito = 0;
    // The stored 44th digit must equal Modulo11 of the first 43.
    if (!CalcularDigitoChave(digito, digits.substr(0, 43)) || digito != digits[43] - '0') return false;
    if (!CodigoUFValido(static_cast<int>(TrechoNumerico(digits, 1, 2)))) return false;
    if (!AnoMesChaveValido(Trecho(digits, 3, 4))) return false;
    const std::string documento = CNPJCPFEmitenteDaChave(digits);
    return documento.size() == 11 ? CPFValido(documento) : CNPJValido(documento);
  } catch (...) {
    return false;
  }
}

std::string ModeloDaChave(std::string_view chave) {
  // Indexes 20-21 of the raw text; a 21-character text yields a single character.
  if (chave.size() <= 20) return {};
  return std::string(chave.substr(20, 2));
}

int CodigoUFDaChave(std::string_view chave) {
  return static_cast<int>(TrechoNumerico(SoDigitos(chave), 1, 2));
}

int64_t SerieDaChave(std::string_view chave) {
  // The model is read from the text as given, while the series comes from its digits. Model 59
  // takes 9 digits from position 23, and the others take 3.
  const bool sat = ModeloDaChave(chave) == "59";
  return TrechoNumerico(SoDigitos(chave), 23, sat ? 9 : 3);
}

int TipoEmissaoDaChave(std::string_view chave) {
  if (ModeloDaChave(chave) == "59") return 0;
  return static_cast<int>(TrechoNumerico(SoDigitos(chave), 35, 1));
}

int64_t CodigoNumericoDaChave(std::string_view chave) {
  const std::string modeloTexto = ModeloDaChave(chave);
  const auto modelo = DigitosComoNumero(modeloTexto);
  if (!modelo)
    throw EConvertError("'" + modeloTexto + "' não é um valor inteiro válido");
  const std::string digits = SoDigitos(chave);
  // For example, a model 62 key reads positions 37-43, and a model 55 key reads 36-43.
  switch (*modelo) {
    case 59:
      return TrechoNumerico(digits, 38, 6);
    case 62:
    case 66:
    case 99:
      return TrechoNumerico(digits, 37, 7);
    default:
      return TrechoNumerico(digits, 36, 8);
  }
}

int DigitoDaChave(std::string_view chave) {
  const std::string digits = SoDigitos(chave);
  return digits.empty() ? 0 : digits.back() - '0';
}

std::string CNPJCPFEmitenteDaChave(std::string_view chave) {
  const std::string digits = SoDigitos(chave);
  const std::string cnpj = Trecho(digits, 7, 14);
  const std::string cpf = Trecho(digits, 10, 11);
  const std::string modelo = Trecho(digits, 21, 2);
  const int64_t serie = SerieDaChave(digits);
  const int emissao = TipoEmissaoDaChave(digits);

  // For models 55 and 65 with emission type 3, digit 30 (inside the number field) equal to "2"
  // means a CPF issuer. Otherwise series 910-969 mean a CPF; for example, series 920 returns
  // digits 10-20.
  if (modelo == "55" || modelo == "65") {
    if (emissao == 3) return Trecho(digits, 30, 1) == "2" ? cpf : cnpj;
    return (serie >= 910 && serie <= 969) ? cpf : cnpj;
  }
  // A CT-e chooses the CPF only with emission type 3. Model 58 chooses it for series 920-969, and
  // every other model gets the CNPJ.
  if (modelo == "57") return emissao == 3 ? cpf : cnpj;
  if (modelo == "58") return (serie >= 920 && serie <= 969) ? cpf : cnpj;
  return cnpj;
}

int64_t GerarCodigoNumerico(int64_t numero, int digitos) {
  // digitos is clamped to 1..18, so limite = 10^digitos - 1. For example, 8 gives 99999999, and
  // draws fall in 0..99999998.
  if (digitos < 1) digitos = 1;
  if (digitos > 18) digitos = 18;
  int64_t limite = 9;  // the number written with `digitos` nines
  for (int i = 1; i < digitos; ++i) limite = limite * 10 + 9;
  // The loop keeps drawing until a code is accepted.
  for (;;) {
    const int64_t codigo = Aleatorio(limite);
    if (CodigoNumericoValido(codigo, numero, digitos)) return codigo;
  }
}

bool CodigoNumericoValido(int64_t codigo, int64_t numero, int digitos) {
  // Only lengths 7 and 8 have a rejection list. For other lengths begin equals end, both null, so
  // only the equality with the number is tested.
  if (codigo == numero) return false;
  const int64_t* begin = nullptr;
  const int64_t* end = nullptr;
  if (digitos == 8) {
    begin = kInvalidos8.data();
    end = begin + kInvalidos8.size();
  } else if (digitos == 7) {
    begin = kInvalidos7.data();
    end = begin + kInvalidos7.size();
  }
  for (auto* p = begin; p != end; ++p)
    if (*p == codigo) return false;
  return true;
}

}  // namespace dfe::util
