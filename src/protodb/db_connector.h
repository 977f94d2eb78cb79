// The database access layer: a connection, a stored procedure with its parameters, the record
// set a procedure returns and its fields, over MariaDB Connector/C. Every procedure runs as a
// prepared CALL whose parameters are bound, never written into the statement text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protodb/db_variant.h"

struct st_mysql;

namespace lumora::torlund::dbConnector {

// Field and parameter data type codes, as the log shows them.
inline constexpr uint8_t ftUnknown = 0;
inline constexpr uint8_t ftString = 1;
inline constexpr uint8_t ftSmallint = 2;
inline constexpr uint8_t ftInteger = 3;
inline constexpr uint8_t ftBoolean = 5;
inline constexpr uint8_t ftFloat = 6;
inline constexpr uint8_t ftDateTime = 11;
inline constexpr uint8_t ftMemo = 16;
inline constexpr uint8_t ftWideString = 24;
inline constexpr uint8_t ftLargeint = 25;

enum class ParamDirection { Input = 1 };

// The date pattern the database parses the dates we send with; set by the first date parameter.
extern std::string dtFormat;
inline constexpr const char* kDateParsePattern = "%e %m %Y, %H:%i:%s";

// Handler kept for the disconnect event (the connection and a reference to the event status).
using DisconnectHandler = void (*)(void* connection, int32_t* eventStatus);

class dbConnection {
public:
    explicit dbConnection(const std::string& text);
    virtual ~dbConnection();
    dbConnection(const dbConnection&) = delete;
    dbConnection& operator=(const dbConnection&) = delete;

    bool open();
    bool close();
    bool isConnected() const;
    st_mysql* getConnection() const { return handle_; }
    // Connects again with the stored connection text after the server dropped the connection.
    bool reopen();
    // Largest packet the server takes (its max_allowed_packet), asked once per connection;
    // 0 when it cannot be told.
    uint64_t serverPacketLimit();

    std::string connectionString;
    DisconnectHandler onDisconnect = nullptr;

private:
    st_mysql* handle_ = nullptr;
    bool open_ = false;
    uint64_t packetLimit_ = 0;
};

struct dbParameter {
    std::string name;
    uint8_t dataType = ftUnknown;
    ParamDirection direction = ParamDirection::Input;
    int32_t size = 0;
    dbVariant value;
};

// What a procedure returned: the columns and all rows, fetched whole.
struct dbColumn {
    std::string name;
    uint8_t dataType = ftUnknown;
    int32_t size = 0;
};

struct dbRows {
    std::vector<dbColumn> columns;
    std::vector<std::vector<dbVariant>> rows;
};

class dbStoredProcedure {
public:
    explicit dbStoredProcedure(dbConnection* connection);
    ~dbStoredProcedure() = default;

    bool setProcedureName(const std::string& name);
    int setParam(const std::string& name, uint8_t dataType, const dbVariant& value, int32_t size,
                 ParamDirection direction);
    // Logs the parameters and runs the procedure; throws DbError when it fails or returns no
    // record set.
    std::unique_ptr<dbRows> openRecordset();
    const std::string& getProcedureName() const { return name_; }
    const std::vector<dbParameter>& Parameters() const { return params_; }

private:
    dbConnection* connection_;
    std::string name_;
    std::vector<dbParameter> params_;
};

struct dbField {
    dbVariant value;
    std::string name;
    uint8_t dataType = ftUnknown;
    int32_t size = 0;
};

class dbRecordSet {
public:
    explicit dbRecordSet(dbConnection* connection);
    ~dbRecordSet() = default;

    bool execute(dbStoredProcedure* procedure);
    bool isOpen() const { return dataSet_ != nullptr; }
    bool isEof() const;
    void next();
    void close();
    // A column the record set lacks reads as a null field of that name.
    dbField getField(const std::string& name) const;

    int32_t rowCount = 0;

private:
    std::unique_ptr<dbRows> dataSet_;
    size_t current_ = 0;
};

void setIntParam(dbStoredProcedure* procedure, const std::string& name, int32_t value);
void setTextParam(dbStoredProcedure* procedure, const std::string& name, const std::string& value);
// Like setTextParam, but declared with a fixed size whatever the length of the text.
void setTextParamSized(dbStoredProcedure* procedure, const std::string& name, const std::string& value,
                       int32_t size);
void setDateParam(dbStoredProcedure* procedure, const std::string& name, double oleDate);

dbVariant valueOr(const dbField& field, const dbVariant& fallback);
bool isZeroDate(double oleDate);
bool executeScalar(dbStoredProcedure* procedure, dbRecordSet* recordSet, const std::string& column, int32_t& out);

}  // namespace lumora::torlund::dbConnector
