#pragma once
// Small services that many windows share. No state of its own: every
// operation is a class-level function.
#include <filesystem>
#include <functional>
#include <string>

// Kind of a stored document or event file.
enum class TArquivoXML {
  taXMLAutorizado,
  taXMLCancelado,
  taXMLCiencia,
  taXMLConfirmacao,
  taXMLOperacaoNaoRealizada,
  taXMLDesconhecimentoOperacao,
  taXMLCartaCorrecaoNFe,
  taXMLCartaCorrecaoCTe,
  taXMLDesacordoCTe,
  taOutros,
};

class TCNUtils {
 public:
  TCNUtils() = delete;

  // Source of the random starting offset of the scrambler: a number 0..255.
  using RandomSource = std::function<int()>;
  // Lets the user interface process pending messages (set by the UI layer).
  using ProcessMessagesHook = std::function<void()>;

  // SQL text for a URL path segment: "/" -> "[&]", "#" -> "(&)", "%" -> "(@)".
  static std::string adjustParameter(const std::string& iParam);
  static std::string ParameterAdjust(const std::string& iParam);

  // Reversible scrambling of stored secrets. iTipo "E" scrambles, "D"
  // restores; anything else gives an empty text. "E" throws EVORuException
  // for a text holding a character that could not be restored; "D" throws
  // EConvertError for a text that is not a scrambled value.
  static std::string Criptografia(const std::string& iTipo, const std::string& src,
                                  const std::string& Key);
  // Replaces the random source (empty restores the default); returns the previous one.
  static RandomSource SetRandomSource(RandomSource source);

  static bool ValidaCPF_CNPJ(const std::string& iValue);
  // Throws EConvertError on a character that is not a digit.
  static std::string Modulo11(const std::string& Valor, int Base = 9, bool Resto = false);
  static std::string MascaraCNPJ(const std::string& CNPJ, bool Format);
  static std::string MascaraCEP(const std::string& CEP, bool Format);
  // `str` without any of the characters listed in `Letra`.
  static std::string RemoveCaracter(const std::string& str, const std::string& Letra);
  static bool isNumeric(const std::string& val);
  static std::string FormataTexto(const std::string& Texto, int TamanhoDesejado,
                                  char CaracterAcrescentar, bool AcrescentarADireita);
  static std::string getNomeMes(const std::string& iNumero);
  static std::string geraMD5(const std::string& iTexto);

  static std::string GetComputerNameFunc();
  static bool IsNetConected();

  // Hands a file or an address to the associated program.
  static bool OpenPDF(const std::string& aFile, int TypeForm);
  // The same, waiting (a few seconds at most, so from a worker) for the
  // system to say whether a program took it; when none did, iMotivo gets why
  // and where the file can still be had (platform::MotivoDocumentoNaoAberto).
  // An address of a document the server rendered is fetched first
  // (BaixaDocumento) and its copy opened, as a desktop opens a PDF file with
  // its viewer but an address with a web browser; a failed fetch gives why
  // and the address.
  static bool OpenPDF(const std::string& aFile, int TypeForm, std::string& iMotivo);
  // Fetches the document at iURL from the central server into "Documents/Temp"
  // of the application folder (GravaEmDocumentos), under the file name the
  // address ends with (copies there a day old are removed); answers the
  // copy's path. Raises with why it failed (the server's answer, a file that
  // is not the PDF the name says, a name that is no plain file name, the
  // disk).
  static std::string BaixaDocumento(const std::string& iURL);
  // Saves the Base64 member "PDF" of the JSON text iStream as aFile, readable
  // by the program's account alone (its missing folders made 0700, those
  // that exist left as they are), and opens it. Throws EVORuException
  // "Erro. " + reason. Returns false.
  static bool OpenPDF(const std::string& aFile, const std::string& iStream);

  // "Documents" of the application folder, where the program keeps what the
  // central server rendered for it: the copies of the PDF documents fetched
  // to be opened ("Documents/Temp") and the reports' spreadsheets.
  static std::filesystem::path PastaDocumentos();
  // Writes `bytes` as the whole file `relativo` below PastaDocumentos(): as
  // the companies' other files, readable by the program's account alone
  // (mode 0600 in folders 0700, whatever the umask), through the program's
  // one writer of private files, on the disk whole once it returns. Answers
  // the file's path; throws EVORuException ("Erro ao gravar o arquivo ...")
  // when it cannot.
  static std::filesystem::path GravaEmDocumentos(const std::filesystem::path& relativo, const std::string& bytes);

  // Packs iArquivo into iPathTemp + its name + ".rar" (a ZIP archive) and
  // returns the archive's bytes in iStream.
  static bool CompactaArquivo(std::string& iStream, const std::string& iArquivo,
                              const std::string& iPathTemp, bool iApagaArquivo);
  // Saves iCampoBlob (Base64) as the archive when it is not there yet, then
  // extracts it into iPathOut and deletes it. False when anything failed,
  // including an entry refused for an unsafe name.
  static bool DescompactaArquivo(const std::string& iCampoBlob,
                                 const std::string& iPathNomeArqCompactado,
                                 const std::string& iPathOut, bool Decode);
  // Saves iCampoBlob (the archive's bytes) under iPathNomeArqCompactado,
  // extracts it into iPathOut and deletes it.
  static bool DescompactaArquivo(const std::string& iCampoBlob,
                                 const std::string& iPathNomeArqCompactado,
                                 const std::string& iPathOut);
  static ProcessMessagesHook SetProcessMessagesHook(ProcessMessagesHook hook);

  static std::string TArquivoXMLToStr(TArquivoXML iValue);
  static TArquivoXML TCodigoEventoToTArquivoXML(const std::string& iValue);
};

// The one key given to the scrambler everywhere.
inline constexpr const char* ChaveCriptografia = "kWp!3817";
