// The printer port: printed bytes reach the printer file in order, initialising sends nothing,
// the first byte of the run empties the file and later dumps follow, and a file that cannot
// be created or written makes the printer report itself off-line from then on.
#include <gtest/gtest.h>

#include "files.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/pc/printerport.h"

namespace {

constexpr uint8_t READY = 0x90;

class PrinterPortTest : public ::testing::Test {
  protected:
    void SetUp() override { printerport_reset(); }
    void TearDown() override { printerport_reset(); }
    TempDir temp;
    std::string dir = temp.path();
    std::string path = temp.file("out.prn");
};

TEST_F(PrinterPortTest, BytesReachTheFileAndInitialisingSendsNone) {
    printerport_set_file(path.c_str());
    EXPECT_EQ(printerport_interrupt(2, 0), READY);
    EXPECT_EQ(printerport_interrupt(1, 0x55), READY);
    EXPECT_NE(access(path.c_str(), F_OK), 0); // nothing printed yet, no file
    for (uint8_t byte : {27, 65, 8, 0, 255, 10, 13}) {
        EXPECT_EQ(printerport_interrupt(0, byte), READY);
        EXPECT_EQ(printerport_interrupt(2, 0), READY);
    }
    EXPECT_EQ(printerport_interrupt(1, 0), READY);
    EXPECT_EQ(read_file(path), std::string("\x1b\x41\x08\x00\xff\x0a\x0d", 7));
}

TEST_F(PrinterPortTest, TheRunEmptiesTheFileOnceAndLaterDumpsFollow) {
    FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old printout", old);
    std::fclose(old);
    printerport_set_file(path.c_str());
    printerport_interrupt(0, 'a');
    printerport_interrupt(1, 0);
    EXPECT_EQ(read_file(path), "a");
    printerport_interrupt(0, 'b');
    printerport_close();
    printerport_interrupt(0, 'c');
    printerport_close();
    EXPECT_EQ(read_file(path), "abc");
}

TEST_F(PrinterPortTest, AFileThatCannotBeCreatedIsAnOffLinePrinter) {
    printerport_set_file(dir.c_str()); // a directory
    uint8_t status = printerport_interrupt(0, 'a');
    EXPECT_EQ(status & PRINTER_NOT_BUSY, 0);
    EXPECT_NE(status & PRINTER_IO_ERROR, 0);
    EXPECT_EQ(printerport_interrupt(2, 0), status);
    EXPECT_EQ(printerport_interrupt(1, 0), status);
    EXPECT_EQ(printerport_interrupt(0, 'b'), status);
}

TEST_F(PrinterPortTest, AFailedWriteTakesThePrinterOffLineForTheRest) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    printerport_set_file("/dev/full");
    printerport_interrupt(0, 'a');
    uint8_t status = printerport_interrupt(1, 0); // the bytes meet the full device here
    EXPECT_EQ(status & PRINTER_NOT_BUSY, 0);
    EXPECT_EQ(printerport_interrupt(2, 0), status);
    EXPECT_EQ(printerport_interrupt(0, 'b'), status);
    printerport_reset();
    EXPECT_EQ(printerport_interrupt(2, 0), READY);
}

} // namespace
