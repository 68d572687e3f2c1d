// Field tables of the chart records: names, offsets and kinds, shared by printing and chart files.
#pragma once

#include "kdx/kdx.h"

#include <cstddef>
#include <span>
#include <string>

namespace kdxfront {

enum class FieldKind { Int, Handle, Color, FarPtr, Text, Brush, Title, Axis };

struct Field {
  const char* name;
  size_t offset;
  FieldKind kind;
  size_t size;  // bytes of a text field
  size_t nameLength;  // strlen(name), so a key is matched without measuring each name
};

std::span<const Field> HeaderFields();
std::span<const Field> TitleFields();
std::span<const Field> AxisFields();
std::span<const Field> BarFields();
std::span<const Field> LegendFields();

// A readable dump of a record: one "name: value" line per field, nested records indented.
std::string DescribeRecord(const void* record, std::span<const Field> fields, int indent = 0);

}  // namespace kdxfront
