#pragma once
// In-memory table: typed fields, rows, a cursor with edit states, lookup,
// filter and sort. It is the model behind every grid and the rows exchanged
// with the central server (see MemTableJson.h for the JSON adapters).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace platform {

// Raised for misuse of a table: unknown field, write outside edit mode,
// a value that does not convert to the field's type, and so on.
class EDatabaseError : public EVORuException {
 public:
  using EVORuException::EVORuException;
};

enum class TFieldType {
  ftUnknown,
  ftString,
  ftWideString,
  ftMemo,
  ftWideMemo,
  ftSmallint,
  ftShortint,
  ftInteger,
  ftWord,
  ftLargeint,
  ftFloat,
  ftSingle,
  ftBCD,
  ftFMTBcd,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftTimeStamp,
  ftBlob,
  ftGraphic,
  ftStream,
  ftBoolean,
  ftAutoInc,
  ftVariant,  // no JSON form: writing it to JSON fails
};

// Families of field types, used by conversions and the JSON adapters.
bool IsTextType(TFieldType t);      // string, wide string, memo, wide memo
bool IsIntegerType(TFieldType t);   // small, short, integer, word, large, auto-increment
bool IsFloatType(TFieldType t);     // float, single, BCD, FMT BCD, currency
bool IsDateTimeType(TFieldType t);  // date, time, date-time, time stamp
bool IsBlobType(TFieldType t);      // blob, graphic, stream

// One stored value. Text and bytes are std::string; integer kinds are
// int64; float kinds, currency and dates are double; Boolean is bool.
using TFieldValue = std::variant<std::monostate, std::string, std::int64_t, double, bool>;

// Conversions of stored values, as the field getters make them. Text parses
// as a number ('.' or ',' as the decimal separator), a Boolean ("True",
// "S", "1" ...) or a date (ISO "yyyy-mm-dd[ hh:nn:ss]" or "dd/mm/yyyy");
// null gives 0, false or "". A text that does not parse raises EConvertError.
std::string ValueAsString(const TFieldValue& v, TFieldType type);
std::int64_t ValueAsInt64(const TFieldValue& v);
double ValueAsFloat(const TFieldValue& v);
bool ValueAsBoolean(const TFieldValue& v);
TDateTime ValueAsDateTime(const TFieldValue& v);
// The stored form of a value for a field type (date fields keep the date
// part, time fields the time part, currency four decimals).
TFieldValue CoerceValue(const TFieldValue& v, TFieldType type);
// The same for a value given away: one already in the stored form is moved,
// not copied.
TFieldValue CoerceValue(TFieldValue&& v, TFieldType type);
// Orders two values: null first, numbers by value, text by bytes (or
// without ASCII letter case).
int CompareValues(const TFieldValue& a, const TFieldValue& b, bool caseInsensitive = false);

class TMemTable;

// Declaration of a field before the table is opened.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftString;
  int Size = 0;  // characters of a text field; 0 means no limit
};

class TFieldDefs {
 public:
  void Add(const std::string& name, TFieldType type, int size = 0);
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  const TFieldDef& operator[](std::size_t i) const { return items_.at(i); }
  const TFieldDef* Find(const std::string& name) const;  // case-insensitive
  const std::vector<TFieldDef>& Items() const { return items_; }

 private:
  std::vector<TFieldDef> items_;
};

// A column of an open table. Getters read the current record (the edit
// buffer while editing); setters need the table in edit or insert mode.
// Conversions between kinds follow the usual rules: text parses as a number
// or date when asked, numbers format as text, null reads as 0, "" or false.
class TField {
 public:
  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }
  int Index() const { return index_; }

  // Grid helpers: title shown in a column header and whether it is shown.
  std::string DisplayLabel;
  bool Visible = true;

  bool IsNull() const;
  void Clear();  // sets the field to null

  std::string AsString() const;
  int AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  double AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  std::string AsBytes() const;  // raw bytes of a blob (or the text)
  TFieldValue Value() const;

  void SetAsString(const std::string& v);
  void SetAsInteger(int v);
  void SetAsLargeInt(std::int64_t v);
  void SetAsFloat(double v);
  void SetAsCurrency(double v);
  void SetAsBoolean(bool v);
  void SetAsDateTime(TDateTime v);
  void SetAsBytes(const std::string& bytes);
  void SetValue(const TFieldValue& v);  // converted to the field's kind

 private:
  friend class TMemTable;
  TField(TMemTable& table, std::string name, TFieldType type, int size, int index);
  const TFieldValue& Get() const;
  void Put(TFieldValue v);

  TMemTable& table_;
  std::string name_;
  TFieldType type_;
  int size_;
  int index_;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Options of Locate.
struct TLocateOptions {
  bool CaseInsensitive = false;
  bool PartialKey = false;  // text values match when they start with the key
};

// What changed, for observers (grids).
enum class TMemTableChange {
  Structure,  // fields or the whole content changed (open, close, load, sort, filter)
  Record,     // the current record's values changed (post, cancel, field write)
  Cursor,     // the cursor moved
};

class TMemTable {
 public:
  TMemTable();
  ~TMemTable();
  TMemTable(const TMemTable&) = delete;
  TMemTable& operator=(const TMemTable&) = delete;

  // Declared fields; they take effect at the next Open.
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }

  // Opening builds the fields from FieldDefs (a table may be open with no
  // field at all). Close drops fields and rows.
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool on) { on ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // Fields of the open table, in order.
  std::size_t FieldCount() const { return fields_.size(); }
  TField& Fields(std::size_t i) { return *fields_.at(i); }
  const TField& Fields(std::size_t i) const { return *fields_.at(i); }
  TField* FindField(const std::string& name);  // case-insensitive; nullptr when absent
  const TField* FindField(const std::string& name) const;
  TField& FieldByName(const std::string& name);  // raises EDatabaseError when absent
  const TField& FieldByName(const std::string& name) const;

  // Cursor over the visible rows (the filtered and sorted view).
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int RecordCount() const;  // visible rows
  int RecNo() const;        // 1-based position of the current row, 0 when none
  void SetRecNo(int recNo);
  bool IsEmpty() const { return RecordCount() == 0; }

  // Editing. Append starts a new record at the end; Edit the current one.
  // Post stores it (an empty auto-increment field receives the next
  // number), Cancel drops the changes. Moving the cursor posts first.
  void Append();
  void Insert() { Append(); }
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void EmptyDataSet();
  void CheckBrowseMode();  // posts a pending edit

  // Finds the first row whose fields equal the values, ';'-separated field
  // names as in "A;B"; moves there and returns true, else stays and returns false.
  bool Locate(const std::string& fieldNames, const std::vector<TFieldValue>& values,
              TLocateOptions options = {});
  bool Locate(const std::string& fieldName, const TFieldValue& value, TLocateOptions options = {});

  // Filter: either a predicate (it reads the row through FieldByName on the
  // table it is given) or an expression such as
  //   NAME = 'X' AND (QTY > 2 OR selecionar = True) AND OBS IS NULL
  // (operators = <> < > <= >=, LIKE with % and _, a trailing '*' in a text
  // means "starts with"). Applies only while Filtered is true.
  using TFilterPredicate = std::function<bool(const TMemTable&)>;
  void SetOnFilterRecord(TFilterPredicate p);
  void SetFilter(const std::string& expression);  // raises EDatabaseError on bad syntax
  const std::string& Filter() const { return filterText_; }
  void SetFilterCaseInsensitive(bool on);
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }

  // Sort by fields, "A;B" (ascending; a field followed by ":D" descends).
  // Empty text restores the order of insertion.
  void SetIndexFieldNames(const std::string& names);
  const std::string& IndexFieldNames() const { return indexFieldNames_; }

  // Observers: called after every change; the id removes it again.
  using TChangeHandler = std::function<void(TMemTableChange)>;
  int AddChangeHandler(TChangeHandler h);
  void RemoveChangeHandler(int id);
  // Suspends notifications; the last EnableControls sends one Structure change.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Writes `value` into field `fieldName` of every visible row at once, as
  // an edit and post of each row would leave them (converted to the field's
  // kind), with the view built again once: a pending edit is posted first,
  // a row the new value takes out of a filtered view leaves it, the cursor
  // goes to the first row and observers get one Structure change.
  void SetFieldOfVisibleRows(const std::string& fieldName, const TFieldValue& value);

  // Direct cell access for grids and adapters: row is 0-based in the
  // visible view, col a field index. No cursor movement.
  const TFieldValue& Cell(int row, std::size_t col) const;
  std::string CellText(int row, std::size_t col) const;

  // Replaces fields and rows at once (used by loaders): the table ends open,
  // in browse mode, on its first row.
  void Load(const std::vector<TFieldDef>& fields, std::vector<std::vector<TFieldValue>> rows);
  // Replaces the rows keeping the fields (values in field order).
  void LoadRows(std::vector<std::vector<TFieldValue>> rows);

  struct FilterNode;  // parsed filter expression (internal)

 private:
  friend class TField;
  // Moves the rows over without copying them (MemTableTransfer.h).
  friend void TransfereTabela(TMemTable& origem, TMemTable& destino);
  using Row = std::vector<TFieldValue>;

  void CheckActive() const;
  void BuildFields(const std::vector<TFieldDef>& defs);
  void RebuildView(long keepRow = -1);
  bool KeepsPlace(std::size_t pos) const;
  void Adopt(const std::vector<TFieldDef>& fields, std::vector<Row> rows);
  bool RowVisible(std::size_t row) const;
  int CompareRows(std::size_t a, std::size_t b) const;
  const Row* CurrentRow() const;
  void Notify(TMemTableChange c);
  void SetCursor(int pos);
  void RaiseAutoInc(const Row& row);
  void ResolveSortKeys();

  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<Row> rows_;         // storage, order of insertion
  std::vector<std::size_t> view_; // visible rows, filtered and sorted
  int cursor_ = -1;               // index in view_
  bool eof_ = true;
  bool bof_ = true;
  TDataSetState state_ = TDataSetState::dsInactive;
  Row buffer_;                    // edit buffer in dsEdit / dsInsert
  mutable long evalRow_ = -1;     // storage row read by field getters while filtering
  std::vector<std::int64_t> autoIncNext_;  // per field: next auto-increment number (never reused)

  bool filtered_ = false;
  bool filterCaseInsensitive_ = false;
  std::string filterText_;
  std::shared_ptr<FilterNode> filterTree_;
  TFilterPredicate filterPredicate_;

  std::string indexFieldNames_;
  struct SortKey {
    std::size_t col;
    bool descending;
  };
  std::vector<SortKey> sortKeys_;

  std::vector<std::pair<int, TChangeHandler>> handlers_;
  int nextHandlerId_ = 1;
  int disableCount_ = 0;
  bool pendingNotify_ = false;
};

}  // namespace platform
