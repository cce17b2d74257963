/*
 * Exercises cFMM on real files: opening, reading, seeking, writing, copying, reading lines and
 * holding a file's bytes as an image in memory. Failures are checked through the return value, the
 * error flag and the text captured in log; the flag set by a failed read blocks later reads until
 * an open succeeds. An image is started by LoadFirstBlock and extended by ReadNextBlock while the
 * file stays open. FileImageSource reads through such an image and goes to the file for bytes
 * beyond it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "dicomlib/ByteSource.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Files are made and checked through dir under native names, while cFMM gets the Windows spelling
// from Win. GoogleTest builds a fresh fixture for each test, so each starts with its own folder.
class cFMMTest : public ::testing::Test {
protected:
    std::string Win(const std::string& name) const { return winpath::FromNative(dir.path()) + "\\" + name; }
    LogCapture log;
    TempDir dir;
};

TEST_F(cFMMTest, OpenFailuresAreLoggedWithTheirCause) {
    cFMM f;
    std::string missing = Win("missing.dcm");
    EXPECT_EQ(f.OpenReadOnly(missing.c_str()), 0);
    EXPECT_TRUE(f.HasError());
    EXPECT_TRUE(log.Contains("Impossible d'ouvrir le fichier " + missing + " en lecture seule"));
    dir.Write("a.dcm", "x");
    ASSERT_EQ(f.OpenReadOnly(Win("A.DCM").c_str()), 1);
    EXPECT_FALSE(f.HasError());
    EXPECT_EQ(f.OpenReadOnly(Win("a.dcm").c_str()), 0); // already open
    EXPECT_TRUE(log.Contains("fichier d\xe8ja ouvert"));
}

TEST_F(cFMMTest, ReportFileErrorLogsTheCauseText) {
    cFMM f;
    struct Case {
        int cause;
        int result;
        const char* text;
    } cases[] = {
        {CFileException::none, 1, nullptr},
        {CFileException::fileNotFound, 0, "Fichier introuvable"},
        {CFileException::accessDenied, 0, "acc\xe9s non autoris\xe9"},
        {CFileException::diskFull, 0, "Disque plein"},
        {CFileException::endOfFile, 0, nullptr},
        {99, 0, "Erreur default !!!!"},
    };
    for (const auto& c : cases) {
        // Counting from here keeps a message of an earlier case from satisfying this one; a null
        // text means that nothing may be logged.
        std::size_t before = log.Lines().size();
        EXPECT_EQ(f.ReportFileError(CFileException(c.cause)), c.result);
        auto lines = log.Lines();
        if (c.text) {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_EQ(lines.back(), c.text);
        } else {
            EXPECT_EQ(lines.size(), before);
        }
    }
}

TEST_F(cFMMTest, ReadRefusalsAndTheStickyErrorFlag) {
    dir.Write("f.bin", "0123456789");
    cFMM f;
    ASSERT_EQ(f.OpenReadOnly(Win("f.bin").c_str()), 1);
    EXPECT_EQ(f.Read(nullptr, 0), 0u); // allowed, reads nothing
    EXPECT_FALSE(f.HasError());
    char buf[16];
    EXPECT_EQ(f.Read(nullptr, 3), 0u);
    EXPECT_TRUE(log.Contains("Impossible de lire le fichier " + Win("f.bin") + " car le buffer est NULL"));
    // The buffer is valid and the file open, yet the read fails: the null buffer above set the
    // flag, and the message then reports the file as not open.
    EXPECT_EQ(f.Read(buf, 3), 0u); // the flag now refuses every read
    EXPECT_TRUE(log.Contains("Impossible de lire le fichier " + Win("f.bin") + " car il n'est pas ouvert"));
    f.Close();
    ASSERT_EQ(f.OpenReadOnly(Win("f.bin").c_str()), 1); // a successful open clears it
    EXPECT_EQ(f.Read(buf, 16), 10u);                    // short read: the count, and a failure
    EXPECT_TRUE(f.HasError());
    EXPECT_TRUE(log.Contains("Impossible de lire le fichier " + Win("f.bin") + " correctement"));
}

TEST_F(cFMMTest, SeekAcceptsOnlyThreeOrigins) {
    dir.Write("f.bin", "0123456789");
    cFMM f;
    ASSERT_EQ(f.OpenReadOnly(Win("f.bin").c_str()), 1);
    // Origin 2 counts from the end: 10 - 3 = 7.
    EXPECT_EQ(f.Seek(-3, 2), 1);
    EXPECT_EQ(f.GetPosition(), 7u);
    EXPECT_EQ(f.Seek(0, 3), 0);
    EXPECT_TRUE(log.Contains("Erreur : Fonction Seek du fichier " + Win("f.bin")));
    // The origin is accepted here but the target lies before the start, so the failure has another
    // message than the unknown origin 3.
    EXPECT_EQ(f.Seek(-100, 0), 0);
    EXPECT_TRUE(log.Contains("Mauvais seek"));
}

TEST_F(cFMMTest, WriteOnlyCreatesMissingFoldersAndTruncates) {
    cFMM f;
    std::string path = Win("new\\deep\\out.bin");
    ASSERT_EQ(f.OpenWriteOnly(path.c_str()), 1);
    EXPECT_EQ(f.Write("abc", 3), 1);
    EXPECT_EQ(f.Write(nullptr, 2), 0);
    f.Close();
    EXPECT_EQ(dir.Read("new/deep/out.bin"), "abc");
    ASSERT_EQ(f.OpenWriteNoTruncate(path.c_str()), 1);
    EXPECT_EQ(f.GetLength(), 3u);
    // The open kept the 3 bytes; moving to the end makes the next write an append instead of an
    // overwrite.
    f.Seek(0, 2);
    f.Write("d", 1);
    f.Close();
    EXPECT_EQ(dir.Read("new/deep/out.bin"), "abcd");
    ASSERT_EQ(f.OpenWriteOnly(path.c_str()), 1);
    f.Close();
    EXPECT_EQ(dir.Read("new/deep/out.bin"), "");
}

TEST_F(cFMMTest, WholeFileImage) {
    dir.Write("empty.bin", "");
    dir.Write("f.bin", "DICM-data");
    cFMM f;
    // An empty file counts as a failed load and leaves no image object, unlike ReleaseImage below,
    // which drops the bytes but keeps the object with a null m_data.
    EXPECT_EQ(f.LoadWholeFile(Win("empty.bin").c_str()), 0);
    EXPECT_EQ(f.GetImage(), nullptr);
    EXPECT_TRUE(f.IsClosed()); // a failed load leaves nothing open
    ASSERT_EQ(f.LoadWholeFile(Win("f.bin").c_str()), 1);
    cQuickRead* img = f.GetImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(img->m_data), img->m_valid), "DICM-data");
    EXPECT_EQ(img->m_fileSize, 9u);
    EXPECT_EQ(img->m_capacity, 9u);
    EXPECT_TRUE(f.IsClosed());
    // Stays false although all 9 bytes are in memory, so it cannot be used to tell whether
    // LoadWholeFile succeeded.
    EXPECT_FALSE(f.IsFullyBuffered());
    EXPECT_EQ(f.ReleaseImage(), 1);
    EXPECT_EQ(f.GetImage()->m_data, nullptr);
}

TEST_F(cFMMTest, BlockImageGrowsUntilTheFileIsRead) {
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += static_cast<char>('a' + i % 26);
    dir.Write("f.bin", content);
    cFMM f;
    ASSERT_EQ(f.LoadFirstBlock(Win("f.bin").c_str(), 40), 1);
    EXPECT_FALSE(f.IsClosed());
    // count goes in as the bytes wanted and comes out as the bytes read: 40 + 50 leaves 10, so the
    // second request for 50 returns 10 and closes the file.
    uint32_t count = 50;
    ASSERT_EQ(f.ReadNextBlock(&count), 1);
    EXPECT_EQ(count, 50u);
    EXPECT_FALSE(f.IsFullyBuffered());
    count = 50; // more than is left
    ASSERT_EQ(f.ReadNextBlock(&count), 1);
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(f.IsClosed());
    EXPECT_TRUE(f.IsFullyBuffered());
    cQuickRead* img = f.GetImage();
    EXPECT_EQ(img->m_loaded, 100u);
    EXPECT_EQ(img->m_valid, 100u);
    EXPECT_EQ(img->m_capacity, 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(img->m_data), 100), content);
    EXPECT_EQ(f.GetLength(), 100u); // from the image, the file being closed
    // With the image complete the call succeeds and leaves count alone, so count then says nothing
    // about bytes added.
    count = 5;
    EXPECT_EQ(f.ReadNextBlock(&count), 1); // nothing left
    EXPECT_EQ(count, 5u);
}

TEST_F(cFMMTest, FirstBlockBoundaries) {
    dir.Write("f.bin", "0123456789");
    dir.Write("empty.bin", "");
    {
        cFMM f; // a block exactly the file's size is not the last load
        ASSERT_EQ(f.LoadFirstBlock(Win("f.bin").c_str(), 10), 1);
        EXPECT_FALSE(f.IsClosed());
        EXPECT_FALSE(f.IsFullyBuffered());
        // All 10 bytes are loaded but the file is still open, so the image does not yet count as
        // complete; m_valid, not count, shows that nothing was added.
        uint32_t count = 4;
        EXPECT_EQ(f.ReadNextBlock(&count), 1);
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(f.GetImage()->m_valid, 10u);
    }
    {
        cFMM f; // a file shorter than the block is loaded whole and closed
        ASSERT_EQ(f.LoadFirstBlock(Win("f.bin").c_str(), 64), 1);
        EXPECT_TRUE(f.IsClosed());
        EXPECT_TRUE(f.IsFullyBuffered());
        EXPECT_EQ(f.GetImage()->m_capacity, 10u);
    }
    {
        cFMM f;
        EXPECT_EQ(f.LoadFirstBlock(Win("empty.bin").c_str(), 64), 0);
        EXPECT_TRUE(f.IsClosed());
        EXPECT_EQ(f.OpenReadOnly(Win("f.bin").c_str()), 1); // nothing was left open
    }
    cFMM none;
    uint32_t count = 1;
    EXPECT_EQ(none.ReadNextBlock(&count), 0);
    EXPECT_TRUE(none.HasError());
}

TEST_F(cFMMTest, AReusedObjectMeasuresTheNewFile) {
    dir.Write("small.bin", "0123");
    dir.Write("large.bin", std::string(100, 'y'));
    cFMM f;
    // 4 bytes under a 64-byte block close the file, which lets the next load follow without Close.
    // Keeping the old size of 4 would make the 100-byte file look fully loaded after its first 64.
    ASSERT_EQ(f.LoadFirstBlock(Win("small.bin").c_str(), 64), 1);
    ASSERT_TRUE(f.IsFullyBuffered());
    ASSERT_EQ(f.LoadFirstBlock(Win("large.bin").c_str(), 64), 1);
    EXPECT_FALSE(f.IsFullyBuffered());
    EXPECT_EQ(f.GetImage()->m_fileSize, 100u);
    EXPECT_EQ(f.GetImage()->m_valid, 64u);
}

TEST_F(cFMMTest, CopyFromCopiesInChunks) {
    std::string big(300001, 'x');
    big[0] = 'A';
    big[300000] = 'Z';
    dir.Write("src.bin", big);
    cFMM src, dst;
    ASSERT_EQ(src.OpenReadOnly(Win("src.bin").c_str()), 1);
    ASSERT_EQ(dst.OpenWriteOnly(Win("dst.bin").c_str()), 1);
    EXPECT_EQ(dst.CopyFrom(src, 300001), 1);
    dst.Close();
    EXPECT_EQ(dir.Read("dst.bin"), big);
    ASSERT_EQ(dst.OpenWriteOnly(Win("dst2.bin").c_str()), 1);
    // The first copy moved the source to its end, so no byte is left; the error is raised on the
    // receiver.
    EXPECT_EQ(dst.CopyFrom(src, 10), 0); // the source is at its end
    EXPECT_TRUE(dst.HasError());
}

TEST_F(cFMMTest, TextLinesAreBoundedAndTerminated) {
    dir.Write("dict.txt", "12345678\n123456789\n" + std::string(50, 'L') + "\nlast line!");
    cFMM f;
    ASSERT_EQ(f.OpenReadOnly(Win("dict.txt").c_str()), 1);
    // Room for 19 characters and the terminator. The result tells whether the line has at least 10
    // bytes, line feed included, so 0 stands for a short line as well as for the end of the file.
    char storage[20];
    char* p = storage;
    EXPECT_EQ(f.ReadTextLine(&p, sizeof storage), 0); // 9 bytes with the line feed
    EXPECT_STREQ(storage, "12345678\n");
    EXPECT_EQ(f.ReadTextLine(&p, sizeof storage), 1); // 10 bytes
    EXPECT_STREQ(storage, "123456789\n");
    EXPECT_EQ(f.ReadTextLine(&p, sizeof storage), 1); // cut to the buffer, the rest skipped
    EXPECT_EQ(std::string(storage), std::string(19, 'L'));
    EXPECT_EQ(f.ReadTextLine(&p, sizeof storage), 1); // last line without a line feed
    EXPECT_STREQ(storage, "last line!");
    EXPECT_EQ(f.ReadTextLine(&p, sizeof storage), 0);
    EXPECT_FALSE(f.HasError());
}

TEST_F(cFMMTest, LineReadsKeepTheFilePositionForOtherReads) {
    dir.Write("ini.txt", "a=1\r\nb=2\nrest");
    cFMM f;
    ASSERT_EQ(f.OpenReadOnly(Win("ini.txt").c_str()), 1);
    CString line;
    EXPECT_EQ(f.ReadLine(line), 1);
    EXPECT_EQ(std::string(line), "a=1\r\n");
    // The line takes 5 bytes, so the next read starts at b. After those 3 bytes position 8 is on
    // the line feed, which makes the next line just that character.
    EXPECT_EQ(f.GetPosition(), 5u);
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 3), 3u); // continues after the line, not after the read-ahead
    EXPECT_EQ(std::string(buf, 3), "b=2");
    EXPECT_EQ(f.ReadLine(line), 1);
    EXPECT_EQ(std::string(line), "\n");
    EXPECT_EQ(f.ReadLine(line), 1);
    EXPECT_EQ(std::string(line), "rest");
    EXPECT_EQ(f.ReadLine(line), 0);
    EXPECT_TRUE(line.IsEmpty());
}

// A trimmed image keeps its first bytes and grows again from there; one loaded whole has no other copy and
// keeps everything.
TEST_F(cFMMTest, TrimImageKeepsTheStartWhileTheFileIsOpen) {
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += static_cast<char>('a' + i % 26);
    dir.Write("f.bin", content);
    cFMM open;
    ASSERT_EQ(open.LoadFirstBlock(Win("f.bin").c_str(), 40), 1);
    EXPECT_EQ(open.TrimImage(10), 1);
    cQuickRead* img = open.GetImage();
    EXPECT_EQ(img->m_valid, 10u);
    EXPECT_EQ(img->m_loaded, 10u);
    uint32_t count = 20;
    ASSERT_EQ(open.ReadNextBlock(&count), 1);
    // Bytes 10 to 29 have to follow the kept ten. A file position left at 40 by the first block
    // would append bytes 40 to 59 instead.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(img->m_data), img->m_valid), content.substr(0, 30));
    cFMM whole;
    // 200 exceeds the 100 bytes, so the file is already closed; the trim reports success without
    // dropping anything.
    ASSERT_EQ(whole.LoadFirstBlock(Win("f.bin").c_str(), 200), 1);
    EXPECT_EQ(whole.TrimImage(10), 1);
    EXPECT_EQ(whole.GetImage()->m_valid, 100u);
}

// The memory image a parse reads from grows only for values handed out at its end; bytes beyond it (item
// headers, fragments, frames, values after Pixel Data) come from the file where they lie, whole and right.
TEST_F(cFMMTest, AFileImageSourceReadsBeyondTheImageWithoutGrowingIt) {
    std::string content(2 << 20, '\0');
    // i * 7 alone would repeat every 256 bytes; the slower second term shifts the pattern, so data
    // taken from a wrong offset is likely to show.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    dir.Write("big.bin", content);
    cFMM f;
    ASSERT_EQ(f.LoadFirstBlock(Win("big.bin").c_str(), 64 * 1024), 1);
    FileImageSource source(f);
    const uint32_t block = f.GetImage()->m_valid;
    auto expect = [&](uint64_t at, std::size_t n) { return content.substr(at, n); };
    // block is 65536 here. The first peek starts at 65532 and takes 4 bytes from each side of the
    // image's end; the last view ends at 66526 and makes the image grow. The growing case has to
    // stay last, since the others are placed against an image of the first size.
    const struct {
        const char* name;
        uint64_t at;
        std::size_t n;
        bool view;
        bool grows;
    } cases[] = {
        {"peek across the image's end", block - 4, 8, false, false},
        {"peek within the growth step", 300 * 1024, 8, false, false},
        {"read of a frame beyond the image", 1 << 20, 512 * 1024, false, false},
        {"view far beyond the image", 1536 * 1024, 100, true, false},
        {"view at the image's end", block - 10, 1000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = f.GetImage()->m_valid;
        ASSERT_TRUE(source.SeekTo(c.at));
        std::string got(c.n, '\0');
        if (c.view) {
            const BYTE* bytes = source.View(c.n);
            ASSERT_NE(bytes, nullptr);
            got.assign(reinterpret_cast<const char*>(bytes), c.n);
        } else {
            ASSERT_TRUE(source.Peek(0, got.data(), c.n));
        }
        EXPECT_EQ(got, expect(c.at, c.n));
        if (c.grows)
            EXPECT_GE(f.GetImage()->m_valid, c.at + c.n);
        else
            EXPECT_EQ(f.GetImage()->m_valid, before);
    }
    EXPECT_FALSE(f.HasError());
}

} // namespace
