// The table loops over the length-prefixed texts of a record, on a small table that holds one
// row of every role: what each role writes, what it reads or steps over, and where a read that
// runs out of text stops.
#include <gtest/gtest.h>

#include <string>

#include "codecs/mx_record.h"

namespace zv {
namespace {

struct Probe {
  std::string name, twice, total, note;
};

const LengthTextRow<Probe> kProbeTexts[] = {
    &Probe::name,
    {&Probe::twice, TextRole::kWriteOnly},
    kEmptyText,
    {&Probe::total, TextRole::kUnsignedTotal},
    &Probe::note,
};

TEST(LengthTexts, EachRoleWritesItsOwnForm) {
  const Probe probe{"A1", "B", " -12.30 ", ""};
  std::string out;
  RecordWriter writer(out);
  WriteLengthTexts(writer, probe, kProbeTexts);
  EXPECT_EQ(writer.Error(), 0);
  // name, twice, the empty row, the total without its minus and blanks, the empty note.
  EXPECT_EQ(out, "024131" "0142" "00" "0531322e3330" "00");
}

TEST(LengthTexts, ReadsTheFieldRowsAndStepsOverTheOthersWhateverTheyHold) {
  // The write-only and the empty rows carry texts of their own here: the reader must step over
  // them by their length and leave the fields alone.
  const std::string record = "024131" "025859" "03414243" "04302e3030" "024e4f";
  const struct {
    const char* name;
    bool red;
    const char* total;
  } cases[] = {
      {"blue", false, "0.00"},
      {"red: a minus, zero included", true, "-0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe{"old name", "kept", "old total", "old note"};
    RecordReader reader(record.c_str());
    EXPECT_TRUE(ReadLengthTexts(reader, probe, kProbeTexts, c.red));
    EXPECT_EQ(probe.name, "A1");
    EXPECT_EQ(probe.twice, "kept");
    EXPECT_EQ(probe.total, c.total);
    EXPECT_EQ(probe.note, "NO");
    EXPECT_EQ(reader.Position(), record.size());
  }
}

TEST(LengthTexts, ACutRecordStopsAtTheTextThatDoesNotFit) {
  const std::string record = "024131" "025859" "03414243" "0430353030" "024e4f";
  const size_t nameEnd = 6, totalEnd = 6 + 6 + 8 + 10;
  for (size_t n = 0; n < record.size(); ++n) {
    SCOPED_TRACE(n);
    const std::string cut = record.substr(0, n);
    Probe probe{"old name", "kept", "old total", "old note"};
    RecordReader reader(cut.c_str());
    EXPECT_FALSE(ReadLengthTexts(reader, probe, kProbeTexts, true));
    EXPECT_EQ(probe.name, n >= nameEnd ? "A1" : "old name");
    EXPECT_EQ(probe.twice, "kept");
    EXPECT_EQ(probe.total, n >= totalEnd ? "-0500" : "old total");
    EXPECT_EQ(probe.note, "old note");

    RecordReader skipper(cut.c_str());
    EXPECT_FALSE(SkipLengthTexts(skipper, kProbeTexts));
  }
  RecordReader skipper(record.c_str());
  EXPECT_TRUE(SkipLengthTexts(skipper, kProbeTexts));
  EXPECT_EQ(skipper.Position(), record.size());
}

}  // namespace
}  // namespace zv
