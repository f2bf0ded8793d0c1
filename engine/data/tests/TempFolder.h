/*
 * Gives a test an empty directory of its own under the system's temporary folder, with helpers to
 * build paths and write files in it.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/io/File.h"

namespace engine {

/// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // This is null when no test is running, so construct the folder inside a test or as a
        // fixture member.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart; the suite and test names keep tests within one
        // process apart.
        path_ = (std::filesystem::temp_directory_path() /
                 ("rolvex-data-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                  "-" + info->name()))
                    .string();
        // Clears leftovers from a run that ended before its destructor.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // A copy would delete the directory while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string At(const std::string& relative) const { return path_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& text) const {
        // A failed ASSERT returns from Write alone; the calling test carries on, marked as failed.
        ASSERT_TRUE(File::WriteAllText(At(relative), text)) << relative;
    }

private:
    std::string path_;
};

}  // namespace engine
