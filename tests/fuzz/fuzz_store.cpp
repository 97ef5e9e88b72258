// Fuzzes the question store on damaged database files: the input is written to a file and
// opened as the quiz opens Anatomy.dat, then every record is sought and retrieved. Any failure
// must be a StoreError; a retrieved record always has its seven columns at full width.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bank/store.h"
#include "support/temp_dir.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// The file each input is written to: one per process, removed when the process ends.
struct InputFile {
  myolex::testing::TempDir dir;
  std::string path = dir / "Anatomy.dat";
};

void CheckRecord(const myolex::QuestionRecord& r) {
  Require(r.number.size() == myolex::kQnumWidth);
  Require(r.question.size() == myolex::kQuestWidth);
  for (const std::string& a : r.answers) Require(a.size() == myolex::kAnswerWidth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InputFile file;
  {
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  myolex::QuestionStore store;
  try {
    store.Open(file.path, "AnatDat");
    Require(store.RecordCount() >= 0);
    store.SelectIndex("Q");
    store.MoveFirst();
    myolex::QuestionRecord record;
    if (!store.EndOfTable()) {
      store.Retrieve(record);
      CheckRecord(record);
    }
    for (const myolex::StoredRow& row : store.StoredRows()) {
      store.SeekEqual(row[0]);
      if (store.EndOfTable()) continue;
      store.Retrieve(record);
      CheckRecord(record);
    }
  } catch (const myolex::StoreError& e) {
    Require(std::strlen(e.what()) > 0);
  }
  return 0;
}
