/*
 * Calls stored procedures on a MariaDB server through the C client library and holds their rows in
 * memory. A caller opens a dbConnection, names a procedure and sets its parameters on a
 * dbStoredProcedure, then passes it to dbRecordSet::execute and walks the rows with isEof,
 * getField and next. Inside, openRecordset prepares a CALL, binds the parameters, runs it and
 * copies the first result set; errors travel as DbError up to execute, which logs them. The
 * connection's handle is shared by the procedures using it, and reopen replaces it.
 */
#include "protodb/db_connector.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "protodb/connection_text.h"
#include "protodb/torlund_log.h"

namespace lumora::torlund::dbConnector {

// Stays empty until setDateParam first fills it with the default pattern; a value set earlier is
// kept.
std::string dtFormat;

namespace {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr unsigned kConnectTimeoutSeconds = 8;

}  // namespace

// ---- dbConnection ----

dbConnection::dbConnection(const std::string& text) : connectionString(text)
{
    // Only prepares the handle; the server is not contacted before open. A bad text is logged but
    // does not throw, and open parses it again and returns false.
    handle_ = mysql_init(nullptr);
    if (!handle_ || !ParseConnectionText(text)) TL_LOG("ERR, Can't create connection object");
}

dbConnection::~dbConnection()
{
    // close sets the handle to null, so the second check frees only a handle that was created but
    // never connected.
    if (isConnected()) close();
    if (handle_) mysql_close(handle_);
}

bool dbConnection::open()
{
    // Opening an open connection succeeds without touching it.
    if (open_) return true;
    const auto options = ParseConnectionText(connectionString);
    // After close or a failed connect the handle is gone, so a new one is made here.
    if (!handle_) handle_ = mysql_init(nullptr);
    if (connectionString.empty() || !options || !handle_) {
        TL_LOG("ERR, Can't open connection");
        return false;
    }
    // Options act only on a connect that follows them, so both calls must stay ahead of
    // mysql_real_connect.
    const unsigned timeout = kConnectTimeoutSeconds;
    mysql_optionsv(handle_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(handle_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // An empty host, user, database or socket goes as null, which lets the library use its
    // default. The password goes as it is, even when empty.
    auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    if (!mysql_real_connect(handle_, orNull(options->host), orNull(options->user), options->password.c_str(),
                            orNull(options->database), options->port, orNull(options->socket),
                            CLIENT_MULTI_RESULTS)) {
        // A handle whose connect failed is not used again.
        mysql_close(handle_);
        handle_ = nullptr;
        TL_LOG("ERR, Can't open connection");
        return false;
    }
    open_ = true;
    return true;
}

bool dbConnection::close()
{
    if (!isConnected()) return false;
    if (handle_) mysql_close(handle_);
    handle_ = nullptr;
    open_ = false;
    // The limit belongs to the server just left; zero makes serverPacketLimit ask again after the
    // next open.
    packetLimit_ = 0;
    return true;
}

bool dbConnection::reopen()
{
    TL_LOG("The server closed the connection, connecting again");
    close();
    return open();
}

uint64_t dbConnection::serverPacketLimit()
{
    // The server is asked once per connection and the answer kept. Zero means unknown, after a
    // failed query for instance, and openRecordset then skips its size check. The result is read
    // completely here because the connection takes no other statement before that.
    if (packetLimit_ != 0 || !handle_ || !open_) return packetLimit_;
    static const char kQuery[] = "SELECT @@max_allowed_packet";
    if (mysql_real_query(handle_, kQuery, sizeof kQuery - 1) != 0) return 0;
    MYSQL_RES* result = mysql_store_result(handle_);
    if (!result) return 0;
    if (MYSQL_ROW row = mysql_fetch_row(result); row && row[0]) packetLimit_ = std::strtoull(row[0], nullptr, 10);
    mysql_free_result(result);
    return packetLimit_;
}

// Tells whether open succeeded and close has not followed. It does not ask the server, so a
// dropped connection still counts as connected until a statement fails.
bool dbConnection::isConnected() const
{
    if (connectionString.empty()) return false;
    return open_;
}

// ---- dbStoredProcedure ----

dbStoredProcedure::dbStoredProcedure(dbConnection* connection) : connection_(connection) {}

bool dbStoredProcedure::setProcedureName(const std::string& name)
{
    // A new name keeps the parameters set so far, as a new component given copies of them would.
    name_ = name;
    return true;
}

int dbStoredProcedure::setParam(const std::string& name, uint8_t dataType, const dbVariant& value, int32_t size,
                                ParamDirection direction)
{
    // Zero becomes 8, so an empty text from setTextParam is recorded with size 8.
    if (size == 0) size = 8;
    for (auto& param : params_) {
        // Names are unique and compared exactly. Setting one again replaces its size and value but
        // keeps its place, which matters because CALL passes the values by position in this list.
        if (param.name == name) {
            param.size = size;
            param.value = value;
            return 0;
        }
    }
    params_.push_back(dbParameter{name, dataType, direction, size, value});
    return 0;
}

namespace {

// The name is pasted into the CALL text, since a placeholder cannot stand for it. Only letters,
// digits and underscores pass, so quotes, spaces and a database prefix with a dot are refused; 64
// is the server's limit for identifiers.
bool IsProcedureName(const std::string& name)
{
    if (name.empty() || name.size() > 64) return false;
    for (unsigned char c : name) {
        if (!(std::isalnum(c) || c == '_')) return false;
    }
    return true;
}

struct StatementCloser {
    void operator()(MYSQL_STMT* stmt) const
    {
        if (stmt) mysql_stmt_close(stmt);
    }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

[[noreturn]] void ThrowStatementError(MYSQL_STMT* stmt)
{
    throw DbError(mysql_stmt_error(stmt));
}

// The server dropped the connection, or it was gone before the statement was sent.
bool ConnectionLost(unsigned code) { return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST; }

// Room the execute packet needs beside the parameters' values (header, types, lengths).
constexpr uint64_t kExecutePacketOverhead = 1024;

// The code chosen here decides how ValueOfField converts the column's text. TEXT columns are
// reported with the blob types and so become ftMemo; types not listed, such as TIME, remain text.
uint8_t FieldTypeCode(const MYSQL_FIELD& field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: return ftSmallint;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG: return ftInteger;
    case MYSQL_TYPE_LONGLONG: return ftLargeint;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return ftDateTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return ftMemo;
    default: return ftWideString;
    }
}

dbVariant ValueOfField(uint8_t code, std::string text)
{
    switch (code) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return dbVariant::Integer(std::strtoll(text.c_str(), nullptr, 10));
    case ftFloat: return dbVariant::Double(std::strtod(text.c_str(), nullptr));
    case ftDateTime: {
        double date = 0.0;
        // A date that cannot be read becomes a null value and does not fail the whole fetch.
        if (!OleDateFromText(text, date)) return dbVariant();
        return dbVariant::Date(date);
    }
    default: return dbVariant::Text(std::move(text));
    }
}

std::unique_ptr<dbRows> FetchRows(MYSQL_STMT* stmt)
{
    // Must be set before the result is stored, or max_length stays unset and the buffers below
    // could not be sized by the data.
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    if (mysql_stmt_store_result(stmt) != 0) ThrowStatementError(stmt);
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
    if (!meta) ThrowStatementError(stmt);
    auto rows = std::make_unique<dbRows>();
    const unsigned count = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    std::vector<std::vector<char>> buffers(count);
    std::vector<unsigned long> lengths(count);
    std::vector<my_bool> nulls(count);
    std::vector<MYSQL_BIND> binds(count);
    for (unsigned i = 0; i < count; ++i) {
        rows->columns.push_back(
            dbColumn{fields[i].name, FieldTypeCode(fields[i]), static_cast<int32_t>(fields[i].length)});
        // Sized by the longest value in the result, but at least 64 bytes: a longest value of 10
        // gives 65 bytes, one of 200 gives 201.
        buffers[i].resize(std::max<unsigned long>(fields[i].max_length, 64) + 1);
        std::memset(&binds[i], 0, sizeof binds[i]);
        // Every column is fetched as text, whatever its type; ValueOfField makes numbers and dates
        // of it afterwards.
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = buffers[i].data();
        binds[i].buffer_length = buffers[i].size();
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(stmt, binds.data()) != 0) ThrowStatementError(stmt);
    for (;;) {
        const int status = mysql_stmt_fetch(stmt);
        if (status == MYSQL_NO_DATA) break;
        // Only status 1 is an error. A truncation has a status of its own and passes on to the
        // length check below.
        if (status == 1) ThrowStatementError(stmt);
        std::vector<dbVariant> row;
        for (unsigned i = 0; i < count; ++i) {
            if (nulls[i]) {
                row.emplace_back();
                continue;
            }
            std::string text;
            // The length reported is that of the full value, so one larger than its buffer is
            // fetched again, whole, into a string of the right size.
            if (lengths[i] > buffers[i].size()) {
                text.resize(lengths[i]);
                MYSQL_BIND whole{};
                whole.buffer_type = MYSQL_TYPE_STRING;
                whole.buffer = text.data();
                whole.buffer_length = text.size();
                unsigned long wholeLength = 0;
                whole.length = &wholeLength;
                if (mysql_stmt_fetch_column(stmt, &whole, i, 0) != 0) ThrowStatementError(stmt);
            } else {
                text.assign(buffers[i].data(), lengths[i]);
            }
            row.push_back(ValueOfField(rows->columns[i].dataType, std::move(text)));
        }
        rows->rows.push_back(std::move(row));
    }
    mysql_stmt_free_result(stmt);
    return rows;
}

// A CALL ends with a status result and may carry further result sets; the connection takes
// no other statement until they are read.
void DrainResults(MYSQL_STMT* stmt)
{
    // Zero means another result follows; both the end and an error stop the loop. Results without
    // columns have nothing to store or free.
    while (mysql_stmt_next_result(stmt) == 0) {
        if (mysql_stmt_field_count(stmt) > 0) {
            mysql_stmt_store_result(stmt);
            mysql_stmt_free_result(stmt);
        }
    }
}

}  // namespace

std::unique_ptr<dbRows> dbStoredProcedure::openRecordset()
{
    for (const auto& param : params_) {
        char head[64];
        std::snprintf(head, sizeof head, " [size %d, type %d] = '", param.size, param.dataType);
        TL_LOG("pDesc.c_str() = ", param.name, head, param.value.ToText(), "'");
    }
    if (!connection_ || !connection_->isConnected() || !connection_->getConnection())
        throw DbError("Connection is not open");
    if (!IsProcedureName(name_)) throw DbError("Invalid procedure name");
    std::string call = "CALL " + name_ + "(";
    // One placeholder per parameter: two parameters on procedure P give CALL P(?,?).
    for (size_t i = 0; i < params_.size(); ++i) call += i ? ",?" : "?";
    call += ")";

    // A connection the server dropped since the last call is opened again once; nothing
    // has been sent yet, so the call is made on the new connection.
    Statement stmt;
    for (int attempt = 0;; ++attempt) {
        stmt.reset(mysql_stmt_init(connection_->getConnection()));
        if (!stmt) throw DbError(mysql_error(connection_->getConnection()));
        if (mysql_stmt_prepare(stmt.get(), call.c_str(), call.size()) == 0) break;
        // Only a lost connection earns a second attempt, and only the first time; a syntax or
        // rights error is thrown at once.
        if (attempt > 0 || !ConnectionLost(mysql_stmt_errno(stmt.get()))) ThrowStatementError(stmt.get());
        // The statement belongs to the old handle, so it is closed before reopen closes that
        // handle.
        stmt.reset();
        if (!connection_->reopen()) throw DbError("Connection is not open");
    }

    // The binds point into the three vectors below, which therefore get their full size now and
    // must neither grow nor go away before the execute.
    std::vector<MYSQL_BIND> binds(params_.size());
    std::vector<int32_t> integers(params_.size());
    std::vector<std::string> texts(params_.size());
    std::vector<unsigned long> lengths(params_.size());
    for (size_t i = 0; i < params_.size(); ++i) {
        const auto& param = params_[i];
        MYSQL_BIND& bind = binds[i];
        std::memset(&bind, 0, sizeof bind);
        if (param.value.IsNull()) {
            bind.buffer_type = MYSQL_TYPE_NULL;
        } else if (param.dataType == ftInteger || param.dataType == ftSmallint) {
            integers[i] = param.value.ToInt32();
            bind.buffer_type = MYSQL_TYPE_LONG;
            bind.buffer = &integers[i];
        } else {
            texts[i] = param.value.ToText();
            lengths[i] = texts[i].size();
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = texts[i].data();
            bind.buffer_length = texts[i].size();
            bind.length = &lengths[i];
        }
    }
    // Values the server would not take make it drop the connection: refuse them here.
    if (const uint64_t limit = connection_->serverPacketLimit(); limit != 0) {
        // Each parameter counts its text plus 4 bytes: an integer and a text of 1000 bytes give
        // 1024 + 4 + 1004 = 2032. An unknown limit of zero skips the check.
        uint64_t total = kExecutePacketOverhead;
        for (size_t i = 0; i < params_.size(); ++i) total += texts[i].size() + sizeof(int32_t);
        if (total > limit)
            throw DbError("The values of " + name_ + " take " + std::to_string(total) +
                          " bytes, more than the server accepts (" + std::to_string(limit) + " bytes)");
    }
    if (!binds.empty() && mysql_stmt_bind_param(stmt.get(), binds.data()) != 0) ThrowStatementError(stmt.get());
    if (mysql_stmt_execute(stmt.get()) != 0) {
        // The call may have run before the connection broke, so it is not made again; the
        // connection is opened again for the calls that follow.
        const std::string error = mysql_stmt_error(stmt.get());
        if (ConnectionLost(mysql_stmt_errno(stmt.get()))) {
            stmt.reset();
            connection_->reopen();
        }
        throw DbError(error);
    }
    // No columns means that the first result is only the closing status. It is drained before the
    // throw so that the connection can take the next call.
    if (mysql_stmt_field_count(stmt.get()) == 0) {
        DrainResults(stmt.get());
        throw DbError("The procedure " + name_ + " returned no record set");
    }
    auto rows = FetchRows(stmt.get());
    DrainResults(stmt.get());
    return rows;
}

// ---- dbRecordSet ----

dbRecordSet::dbRecordSet(dbConnection*) {}

// Errors end here as log lines instead of reaching the caller. The new rows replace the old ones
// only after the call has succeeded, and reading starts at row 0.
bool dbRecordSet::execute(dbStoredProcedure* procedure)
{
    try {
        TL_LOG("Try execute stored procedure...");
        TL_LOG("pName.c_str() = ", procedure->getProcedureName());
        const int64_t start = ElapsedMilliseconds();
        auto rows = procedure->openRecordset();
        dataSet_ = std::move(rows);
        current_ = 0;
        TL_LOG("Execution successeful, time(ms) left: ", ElapsedMilliseconds() - start);
        if (isOpen()) rowCount = 0;
    } catch (const std::exception& error) {
        TL_LOG(kExceptionBanner);
        TL_LOG("exn.Message.c_str() = ", error.what());
    }
    return isOpen();
}

bool dbRecordSet::isEof() const
{
    // Without a data set it is the end as well, so a loop over a closed record set does not run.
    return !dataSet_ || current_ >= dataSet_->rows.size();
}

void dbRecordSet::next()
{
    ++rowCount;
    if (dataSet_ && current_ < dataSet_->rows.size()) ++current_;
}

void dbRecordSet::close()
{
    dataSet_.reset();
    current_ = 0;
}

dbField dbRecordSet::getField(const std::string& name) const
{
    dbField field;
    field.name = name;
    if (!dataSet_) return field;
    // The first column whose name matches exactly, case included, is taken. An unknown column
    // gives a field with only its name; past the last row the type and size are filled but the
    // value is left at its default.
    for (size_t i = 0; i < dataSet_->columns.size(); ++i) {
        const auto& column = dataSet_->columns[i];
        if (column.name != name) continue;
        field.dataType = column.dataType;
        field.size = column.size;
        if (current_ < dataSet_->rows.size()) field.value = dataSet_->rows[current_][i];
        break;
    }
    return field;
}

// ---- helpers ----

void setIntParam(dbStoredProcedure* procedure, const std::string& name, int32_t value)
{
    procedure->setParam(name, ftInteger, dbVariant::Integer(value), 4, ParamDirection::Input);
}

void setTextParam(dbStoredProcedure* procedure, const std::string& name, const std::string& value)
{
    procedure->setParam(name, ftWideString, dbVariant::Text(value), static_cast<int32_t>(value.size()),
                        ParamDirection::Input);
}

// For callers that state the size themselves instead of taking the byte length of the text.
void setTextParamSized(dbStoredProcedure* procedure, const std::string& name, const std::string& value,
                       int32_t size)
{
    procedure->setParam(name, ftWideString, dbVariant::Text(value), size, ParamDirection::Input);
}

void setDateParam(dbStoredProcedure* procedure, const std::string& name, double oleDate)
{
    if (dtFormat.empty()) dtFormat = kDateParsePattern;
    // Dates travel as formatted text; the zero date goes as an empty text.
    setTextParam(procedure, name, isZeroDate(oleDate) ? std::string() : FormatOleDate(oleDate));
}

dbVariant valueOr(const dbField& field, const dbVariant& fallback)
{
    return field.value.IsNull() ? fallback : field.value;
}

bool isZeroDate(double oleDate)
{
    return oleDate == 0.0;
}

// Reads one integer from the first row. Without a row it returns false and leaves out as the
// caller set it. The record set is closed after a successful execute, row or not, so it can be
// used for the next call.
bool executeScalar(dbStoredProcedure* procedure, dbRecordSet* recordSet, const std::string& column, int32_t& out)
{
    if (!recordSet->execute(procedure)) return false;
    bool stored = false;
    if (!recordSet->isEof()) {
        out = recordSet->getField(column).value.ToInt32();
        TL_LOG("(*store) = ", out);
        stored = true;
    }
    recordSet->close();
    return stored;
}

}  // namespace lumora::torlund::dbConnector
