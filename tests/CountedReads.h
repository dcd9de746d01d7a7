// The system's file calls with their reads counted, for tests of what is read again.
#pragma once

#include "files/FileCalls.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The system's file calls, counting the reads; the stamps without change times where asked.
class CountedReads final : public TFileCalls {
public:
    bool FileExists(const std::string& path) override { return system_.FileExists(path); }
    bool FolderExists(const std::string& path) override { return system_.FolderExists(path); }
    void ForEachEntry(const std::string& folder,
                      const std::function<bool(std::string_view)>& visit) override {
        system_.ForEachEntry(folder, visit);
    }
    std::string EntryNamed(const std::string& folder, const std::string& name) override {
        return system_.EntryNamed(folder, name);
    }
    std::optional<TFileStamp> Stamp(const std::string& path) override {
        std::optional<TFileStamp> stamp = system_.Stamp(path);
        if (stamp && noChangeTimes)
            stamp->changed = 0;
        return stamp;
    }
    std::size_t ReadFile(const std::string& path,
                         const std::function<std::uint8_t*(std::uint64_t)>& into) override {
        ++reads;
        return system_.ReadFile(path, into);
    }
    std::atomic<int> reads{0};
    // As on a file system that keeps no change times.
    std::atomic<bool> noChangeTimes{false};

private:
    TFileCalls& system_ = SystemFileCalls();
};
