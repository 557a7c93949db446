#pragma once

// A scratch folder laid out as a game: <root>/work, the working directory while it lives, beside
// <root>/resources. Going, it restores the working directory and removes the folder.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class ScratchGameFolder
{
public:
    explicit ScratchGameFolder(const std::string& name)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("orva-" + name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("no scratch folder");
        }
        root_ = pattern;
        std::filesystem::create_directories(root_ / "work");
        std::filesystem::create_directories(resources());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "work");
    }

    ~ScratchGameFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }

    ScratchGameFolder(const ScratchGameFolder&) = delete;
    ScratchGameFolder& operator=(const ScratchGameFolder&) = delete;

    std::filesystem::path resources() const { return root_ / "resources"; }

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};
