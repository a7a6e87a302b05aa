/*
 * Runs the queue against real files in a temporary folder made for each test. A test pushes
 * records and then builds another queue on the same folder, which must find what the next launch
 * would find. Other tests write the queue's file by hand, far too long or malformed, and then
 * check both the entries left and the captured log, so the wording of the log messages is part of
 * what is held fixed here.
 */
#include "game/services/AnalyticsQueue.h"

#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using Quorvel::GameUtils::AnalyticsQueue;

namespace {

class AnalyticsQueueTest : public ::testing::Test {
protected:
    AnalyticsQueueTest()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string. When it fails, folder stays empty, which tests can assert on before they touch
        // the disk.
        std::string pattern = (std::filesystem::temp_directory_path() / "analytics-queue-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~AnalyticsQueueTest() override
    {
        // With an error code, remove_all reports a failed deletion through ec instead of throwing
        // a filesystem error out of the destructor.
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }

    std::string File() const { return folder + "/" + AnalyticsQueue::FILE_NAME; }
    // Takes a const reference so that a temporary queue can be passed, as in
    // Keys(AnalyticsQueue(folder)). The keys come out in queue order, oldest first.
    std::vector<std::string> Keys(const AnalyticsQueue& queue) const
    {
        std::vector<std::string> keys;
        for (const AnalyticsQueue::Entry& entry : queue.Entries())
            keys.push_back(entry.key);
        return keys;
    }

    Engine::LogCapture log;
    std::string folder;
};

TEST_F(AnalyticsQueueTest, RecordsSurviveTheNextLaunchExactlyAsQueued)
{
    ASSERT_FALSE(folder.empty());
    // The body holds an escaped quote, a letter outside ASCII and a doubled backslash, so it comes
    // back unchanged only if storing it as a string inside the file's own JSON escapes and
    // unescapes correctly.
    const std::string body = R"({"session":{"key":"a","note":"quote \" and é and \\n"}})";
    {
        AnalyticsQueue queue(folder);
        EXPECT_TRUE(queue.Empty());
        // Constructing a queue over a fresh folder must not create the file.
        EXPECT_FALSE(Engine::FileSystem::Exists(File()));
        EXPECT_TRUE(queue.Push("a", body));
        EXPECT_TRUE(queue.Push("b", "{}"));
        EXPECT_TRUE(queue.Push("a", body + " ")); // the same session again replaces its record in place
        EXPECT_EQ(Keys(queue), (std::vector<std::string>{"a", "b"}));
    }
    // The first queue is gone by now, so these entries can only have come from the file.
    AnalyticsQueue reread(folder);
    ASSERT_EQ(Keys(reread), (std::vector<std::string>{"a", "b"}));
    // The replaced record is still at the front, and the trailing space tells its second body from
    // the first.
    EXPECT_EQ(reread.Front().body, body + " ");
    EXPECT_TRUE(reread.Contains("b"));

    EXPECT_TRUE(reread.Remove("a"));
    // Removing a key that is not queued counts as success.
    EXPECT_TRUE(reread.Remove("missing"));
    // A new queue is read while reread is still alive, which shows that Remove had already reached
    // the disk.
    EXPECT_EQ(Keys(AnalyticsQueue(folder)), std::vector<std::string>{"b"});
    EXPECT_TRUE(reread.Clear());
    // Clearing deletes the file instead of leaving one with an empty list.
    EXPECT_FALSE(Engine::FileSystem::Exists(File()));
    EXPECT_TRUE(AnalyticsQueue(folder).Empty());
}

TEST_F(AnalyticsQueueTest, PastItsCapacityTheOldestRecordsAreDroppedAndLogged)
{
    AnalyticsQueue queue(folder, 3);
    for (const char* key : {"k1", "k2", "k3", "k4", "k5"})
        queue.Push(key, "{}");
    // With a bound of 3, k4 pushes out k1 and k5 pushes out k2, hence two log lines and k3 at the
    // front.
    EXPECT_EQ(Keys(queue), (std::vector<std::string>{"k3", "k4", "k5"}));
    EXPECT_EQ(log.Count("dropped the oldest unsent session"), 2);
    EXPECT_TRUE(log.Contains("dropped the oldest unsent session k1"));
    EXPECT_TRUE(log.Contains("dropped the oldest unsent session k2"));

    // A file written with a larger bound is cut down to the bound when read.
    AnalyticsQueue smaller(folder, 2);
    // The file holds k3, k4 and k5, so a bound of 2 costs k3.
    EXPECT_EQ(Keys(smaller), (std::vector<std::string>{"k4", "k5"}));
    EXPECT_EQ(AnalyticsQueue::DEFAULT_CAPACITY, 50u);
}

TEST_F(AnalyticsQueueTest, CuttingALargeFileDownLogsOneLineWithTheCount)
{
    ASSERT_FALSE(folder.empty());
    // 10,000 unsent sessions, as a long offline run or an older build with a larger bound leaves them.
    std::string text = "{\"format\": 1, \"sessions\": [";
    for (int i = 1; i <= 10000; ++i)
        text += (i > 1 ? ", " : "") + std::string("{\"key\": \"s") + std::to_string(i) + "\", \"body\": \"{}\"}";
    text += "]}\n";
    ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(File(), text));

    AnalyticsQueue queue(folder);
    ASSERT_EQ(queue.Entries().size(), AnalyticsQueue::DEFAULT_CAPACITY);
    // Of 10,000 records the newest 50 stay: 10,000 - 50 = 9,950 are dropped, which leaves s9951 to
    // s10000.
    EXPECT_EQ(queue.Front().key, "s9951");
    EXPECT_EQ(queue.Entries().back().key, "s10000");
    EXPECT_EQ(log.Count("[ANALYTICS] session queue full"), 1) << log.TextOf(Engine::LogLevel::Warning);
    EXPECT_TRUE(log.Contains("dropped the 9950 oldest unsent sessions, s1 to s9950"))
        << log.TextOf(Engine::LogLevel::Warning);

    // The next push past the bound drops one, in one line of its own.
    log.Clear();
    // The queue is already at its bound of 50, so this push costs the front record, s9951.
    EXPECT_TRUE(queue.Push("s10001", "{}"));
    EXPECT_EQ(log.Count("[ANALYTICS] session queue full"), 1);
    EXPECT_TRUE(log.Contains("dropped the oldest unsent session s9951"));
}

TEST_F(AnalyticsQueueTest, DamagedFileIsMovedAsideUntouchedAndTheQueueStartsEmpty)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each file text is paired with a fragment the log must contain. 4294967297 is 2^32 + 1, which
    // would turn into the valid format 1 if it were narrowed to 32 bits. The row with key 7 has a
    // good first record, yet the whole file is rejected.
    const Case cases[] = {
        {"{\"format\":1,\"sessions\":[", "not JSON"},
        {"[]", "expected an object"},
        {"{\"format\":2,\"sessions\":[]}", "unknown format 2"},
        {"{\"format\":4294967297,\"sessions\":[]}", "unknown format 4294967297"},
        {"{\"format\":1,\"format\":1,\"sessions\":[]}", "duplicate key"},
        {"{\"format\":1,\"sessions\":{}}", "is not a list"},
        {"{\"format\":1,\"sessions\":[{\"body\":\"{}\"}]}", "session 0 needs"},
        {"{\"format\":1,\"sessions\":[{\"key\":\"a\",\"body\":\"{}\"},{\"key\":7,\"body\":\"{}\"}]}", "session 1 needs"},
        {"{\"format\":1,\"sessions\":[{\"key\":\"\",\"body\":\"{}\"}]}", "session 0 needs"},
    };
    // Counts the files moved aside. They stay in the folder across the loop, so the suffix climbs
    // from .damaged-1 by one with each case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.Clear();
        ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(File(), c.text));
        AnalyticsQueue queue(folder);
        EXPECT_TRUE(queue.Empty());
        EXPECT_TRUE(log.Contains("is damaged")) << c.reason;
        EXPECT_TRUE(log.Contains(c.reason));
        std::string aside;
        ASSERT_TRUE(Engine::FileSystem::ReadFile(File() + ".damaged-" + std::to_string(++n), aside));
        EXPECT_EQ(aside, c.text);
        // The queue works on, in a fresh file.
        EXPECT_TRUE(queue.Push("new", "{}"));
        EXPECT_EQ(Keys(AnalyticsQueue(folder)), std::vector<std::string>{"new"});
        ASSERT_TRUE(Engine::FileSystem::RemoveFile(File()));
    }
}

TEST_F(AnalyticsQueueTest, WithoutAFolderTheQueueLivesInMemory)
{
    AnalyticsQueue queue;
    EXPECT_TRUE(queue.Push("a", "{}"));
    EXPECT_TRUE(queue.Push("b", "{}"));
    EXPECT_TRUE(queue.Remove("a"));
    EXPECT_EQ(Keys(queue), std::vector<std::string>{"b"});
    // An empty path shows that no file stands behind this queue, although pushing and removing
    // still succeed.
    EXPECT_TRUE(queue.Path().empty());
}

} // namespace
