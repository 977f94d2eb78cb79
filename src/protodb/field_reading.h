// Reading a record's members from the current row, with the value a null column gives.
#pragma once

#include <cstdint>

#include "protodb/db_connector.h"
#include "protodb/tl_objects.h"

namespace lumora::torlund {

inline int32_t IntOf(const dbConnector::dbRecordSet* rs, const char* column)
{
    return dbConnector::valueOr(rs->getField(column), dbConnector::dbVariant::Integer(0)).ToInt32();
}

inline double DateOf(const dbConnector::dbRecordSet* rs, const char* column)
{
    return dbConnector::valueOr(rs->getField(column), dbConnector::dbVariant::Integer(0)).ToDouble();
}

inline bool BoolOf(const dbConnector::dbRecordSet* rs, const char* column)
{
    return dbConnector::valueOr(rs->getField(column), dbConnector::dbVariant::Integer(0)).ToBool();
}

inline void ReadText(const dbConnector::dbRecordSet* rs, const char* column, char*& field)
{
    AssignText(field, dbConnector::valueOr(rs->getField(column), dbConnector::dbVariant::Text({})).ToText());
}

}  // namespace lumora::torlund
