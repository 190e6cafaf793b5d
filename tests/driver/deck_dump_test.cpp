// The deck dump: every record read, with its first line and its values as read.
#include "driver/deck_dump.hpp"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

TEST(DeckDump, ListsEveryRecordWithItsValuesAsRead) {
    TextIn f;
    f.assign("Ti\"tle\xe9\n\n3*2 ,, 7 /\n  125 1.5\n", "input.dat");
    JsonRecords records;
    f.set_sink(&records);
    char title[8];
    read_fixed(f, Layout("(A8)"), "title record", {In::text(title, 1, 8)});
    int a[5] = {0, 0, 0, 0, 9};
    read_free(f, "control record", {In::ints(a, 5)});
    double x = 0, y = 0;
    read_fixed(f, Layout("(2G5.1)"), "parameter record", {x, y});
    // the blank line before a free-form record is skipped; a null value and the
    // slash leave the variables as they were; implied
    // decimals apply (125 under G5.1 is 12.5)
    EXPECT_EQ(
        records.text("input.dat"),
        "{\"file\": \"input.dat\", \"records\": [\n"
        "  {\"record\": \"title record\", \"line\": 1, \"values\": [\"Ti\\\"tle\\u00e9 \"]},\n"
        "  {\"record\": \"control record\", \"line\": 3, \"values\": [2, 2, 2, 0, 7]},\n"
        "  {\"record\": \"parameter record\", \"line\": 4, \"values\": [12.5, 1.5]}\n"
        "]}\n");
}

TEST(DeckDump, AnEmptyDumpIsAValidDocument) {
    EXPECT_EQ(JsonRecords().text("input.dat"), "{\"file\": \"input.dat\", \"records\": [\n]}\n");
}

} // namespace
} // namespace tarnix
