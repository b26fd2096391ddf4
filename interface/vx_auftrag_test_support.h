// A small stand-in for VX-Auftrag in tests: its parameter file, documents,
// collective references and customers written from the fields this program
// uses, and index files of its own format that must stay as they are.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/money.h"
#include "data/fs.h"
#include "data/session.h"
#include "data/table.h"
#include "data/work_area.h"

namespace vx::interface::testing {

// A row of SCHRIFT.DBF. The default status "RE" makes the document count as open, because the
// write-back takes only "OK" as settled.
struct Document {
  std::string aufnr, kundnr;
  Money endpreis, bezsumme;
  std::string aufstat = "RE";
};
// A row of SCHNR.DBF. A collective reference over several documents is given as several rows with
// the same recnr, and their order is the order in which a payment reaches the documents.
struct Order {
  std::string recnr, aufnr;
};
struct Customer {
  std::string kundnr;
  Money kusaldo, kumsatz;
};

// Bytes of an index file of another program (a Clipper-style header).
inline std::string ForeignIndex(const std::string& key) {
  // The buffer is filled with zeros and the replacement has the length of what it replaces, so the
  // result stays 1024 bytes long. A test can therefore compare a whole index file with a newly
  // built one.
  std::string bytes(1024, '\0');
  bytes[0] = 6;
  bytes.replace(22, key.size(), key);
  return bytes;
}

// Values belong to fields by position, so a row may be shorter than `fields` but not longer. A
// failed ASSERT leaves only this function; the caller goes on with its next table.
inline void WriteTable(data::FileSystem& fs, const std::string& path,
                       const std::vector<data::FieldDef>& fields,
                       const std::vector<std::vector<expr::Value>>& rows) {
  auto t = data::Table::Create(fs, path, fields);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  // The new table is closed before the session below opens the same path.
  ASSERT_TRUE((*t)->Close().ok());
  data::Session s(fs);
  data::WorkArea* a = *s.Use(path);
  for (const auto& row : rows) {
    ASSERT_TRUE(a->AppendBlank().ok());
    for (size_t i = 0; i < row.size(); ++i) ASSERT_TRUE(a->Put(fields[i].name, row[i]).ok());
  }
  ASSERT_TRUE(a->Flush().ok());
  ASSERT_TRUE(s.CloseAll().ok());
}

// Writes VX-Auftrag's files into `dir` (which must exist).
inline void WriteVxAuftrag(data::FileSystem& fs, const std::string& dir,
                           const std::vector<Document>& docs, const std::vector<Order>& orders,
                           const std::vector<Customer>& customers) {
  using data::FieldType;
  using expr::Value;
  auto at = [&dir](const char* f) { return data::JoinPath(dir, f); };
  WriteTable(fs, at("para01.dbf"), {{"FIRMA", FieldType::character, 30}}, {{Value::Char("VX")}});
  std::vector<std::vector<Value>> rows;
  // The order of the values must match the field list of SCHRIFT.DBF below. The three dates and OK
  // start blank, as on a document nobody has paid.
  for (const Document& d : docs) {
    rows.push_back({Value::Char(d.aufnr), Value::Char(d.kundnr), Value::Number(d.endpreis, 2),
                    Value::Number(d.bezsumme, 2), Value::Char(""), Value::Char(""), Value::Char(""),
                    Value::Char(d.aufstat), Value::Char("")});
  }
  WriteTable(fs, at("SCHRIFT.DBF"),
             {{"AUFNR", FieldType::character, 10},
              {"KUNDNR", FieldType::character, 15},
              {"ENDPREIS", FieldType::numeric, 12, 2},
              {"BEZSUMME", FieldType::numeric, 12, 2},
              {"OKDAT", FieldType::character, 8},
              {"BEZDAT", FieldType::character, 8},
              {"KONDAT", FieldType::character, 8},
              {"AUFSTAT", FieldType::character, 2},
              {"OK", FieldType::character, 1}},
             rows);
  rows.clear();
  for (const Order& o : orders) rows.push_back({Value::Char(o.recnr), Value::Char(o.aufnr)});
  WriteTable(fs, at("SCHNR.DBF"),
             {{"RECNR", FieldType::character, 6}, {"AUFNR", FieldType::character, 10}}, rows);
  rows.clear();
  for (const Customer& c : customers) {
    rows.push_back(
        {Value::Char(c.kundnr), Value::Number(c.kusaldo, 2), Value::Number(c.kumsatz, 2)});
  }
  WriteTable(fs, at("KUNDEN1.DBF"),
             {{"KUNDNR", FieldType::character, 15},
              {"KUSALDO", FieldType::numeric, 12, 2},
              {"KUMSATZ", FieldType::numeric, 12, 2}},
             rows);
  // Each index file carries its own name as content, so a file that was rewritten or swapped with
  // another shows up in a comparison.
  for (const char* f : {"SCHAUNR.NTX", "SCHKUNR.NTX", "SCHF11.NTX", "SCHF12.NTX", "SCHF13.NTX",
                        "SCHSTAT.NTX", "SC1RECNR.NTX", "KU1KUNR.NTX"}) {
    auto file = fs.Create(at(f));
    ASSERT_TRUE(file.ok());
    const std::string bytes = ForeignIndex(f);
    ASSERT_TRUE((*file)->WriteAt(0, bytes.data(), bytes.size()).ok());
    ASSERT_TRUE((*file)->Sync().ok());
  }
}

}  // namespace vx::interface::testing
