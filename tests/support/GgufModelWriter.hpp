#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct gguf_context;
struct ggml_context;

namespace varnelo::test {

// Collects metadata and F32 tensors of a GGUF model file and writes them with ggml's gguf API.
// The tensor data stays owned here until the file is written.
class GgufModelWriter {
public:
    // The widest model this writer can hold in its tensor directory.
    static constexpr std::size_t maxTensors = 64;

    GgufModelWriter();
    ~GgufModelWriter();
    GgufModelWriter(const GgufModelWriter&) = delete;
    GgufModelWriter& operator=(const GgufModelWriter&) = delete;

    void setString(const std::string& key, const std::string& value);
    void setUInt32(const std::string& key, std::uint32_t value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setStrings(const std::string& key, const std::vector<std::string>& values);
    void setInt32s(const std::string& key, const std::vector<std::int32_t>& values);

    // shape lists the fastest-varying dimension first (ggml's order): {columns, rows}.
    void addTensor(const std::string& name, const std::vector<std::int64_t>& shape, std::vector<float> data);

    // Throws std::runtime_error when the file cannot be written completely.
    void write(const std::filesystem::path& path) const;

private:
    struct ContextDeleter {
        void operator()(gguf_context* context) const;
        void operator()(ggml_context* context) const;
    };

    std::unique_ptr<gguf_context, ContextDeleter> gguf_;
    std::unique_ptr<ggml_context, ContextDeleter> tensors_;
    std::vector<std::vector<float>> data_;
};

}  // namespace varnelo::test
