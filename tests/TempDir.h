#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace keymap::testing {

// A directory of its own for one test, removed with everything in it at the end.
class TTempDir {
public:
    TTempDir() {
        static std::atomic<unsigned> Serial{0};
        const auto Stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        FPath = std::filesystem::temp_directory_path() /
                ("keymap-test-" + std::to_string(Stamp) + "-" + std::to_string(Serial++));
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }

    // Writes Bytes, exactly as given, to Name and returns the file's full path.
    std::string Write(std::string_view Name, std::string_view Bytes) const {
        const auto File = FPath / Name;
        std::ofstream Out(File, std::ios::binary | std::ios::trunc);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        return File.string();
    }

private:
    std::filesystem::path FPath;
};

} // namespace keymap::testing
