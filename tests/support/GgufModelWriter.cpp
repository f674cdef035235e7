/*
 * Builds a GGUF model file for tests. The setters put metadata keys into a gguf context. addTensor
 * describes each F32 tensor in a ggml context and points gguf at the floats kept in data_. write
 * then serializes all of it to one file. The writer must still exist when write runs, because gguf
 * holds pointers into data_.
 */
#include "support/GgufModelWriter.hpp"

#include <cstdio>
#include <stdexcept>

#include <ggml.h>
#include <gguf.h>

namespace varnelo::test {

void GgufModelWriter::ContextDeleter::operator()(gguf_context* context) const { gguf_free(context); }
void GgufModelWriter::ContextDeleter::operator()(ggml_context* context) const { ggml_free(context); }

GgufModelWriter::GgufModelWriter()
    : gguf_(gguf_init_empty()),
      // Tensor descriptions only: the data lives in data_ and is handed to gguf at the end.
      tensors_(ggml_init({maxTensors * ggml_tensor_overhead(), nullptr, true})) {
    // Throwing here destroys whichever member was already created; a null unique_ptr never calls
    // the deleter.
    if (!gguf_ || !tensors_) {
        throw std::runtime_error("cannot create a GGUF context");
    }
}

GgufModelWriter::~GgufModelWriter() = default;

void GgufModelWriter::setString(const std::string& key, const std::string& value) {
    gguf_set_val_str(gguf_.get(), key.c_str(), value.c_str());
}

void GgufModelWriter::setUInt32(const std::string& key, std::uint32_t value) {
    gguf_set_val_u32(gguf_.get(), key.c_str(), value);
}

void GgufModelWriter::setFloat(const std::string& key, float value) {
    gguf_set_val_f32(gguf_.get(), key.c_str(), value);
}

void GgufModelWriter::setBool(const std::string& key, bool value) {
    gguf_set_val_bool(gguf_.get(), key.c_str(), value);
}

void GgufModelWriter::setStrings(const std::string& key, const std::vector<std::string>& values) {
    // The array of C strings points into `values`, which stay alive for the whole gguf call.
    std::vector<const char*> texts;
    texts.reserve(values.size());
    for (const auto& value : values) {
        texts.push_back(value.c_str());
    }
    gguf_set_arr_str(gguf_.get(), key.c_str(), texts.data(), texts.size());
}

void GgufModelWriter::setInt32s(const std::string& key, const std::vector<std::int32_t>& values) {
    gguf_set_arr_data(gguf_.get(), key.c_str(), GGUF_TYPE_INT32, values.data(), values.size());
}

void GgufModelWriter::addTensor(const std::string& name, const std::vector<std::int64_t>& shape,
                                std::vector<float> data) {
    // The product of the extents must equal data.size(), e.g. shape {3, 2} needs 6 floats; an
    // empty shape gives product 1 but is rejected below.
    std::int64_t elements = 1;
    for (auto extent : shape) {
        elements *= extent;
    }
    if (shape.empty() || shape.size() > 2 || elements != static_cast<std::int64_t>(data.size())) {
        throw std::invalid_argument("tensor " + name + " does not match its shape");
    }
    // The ggml context was sized for maxTensors descriptions, so one more would not fit.
    if (data_.size() == maxTensors) {
        throw std::length_error("too many tensors for a test model");
    }
    ggml_tensor* tensor = shape.size() == 1
        ? ggml_new_tensor_1d(tensors_.get(), GGML_TYPE_F32, shape[0])
        : ggml_new_tensor_2d(tensors_.get(), GGML_TYPE_F32, shape[0], shape[1]);
    ggml_set_name(tensor, name.c_str());
    gguf_add_tensor(gguf_.get(), tensor);
    // Moving `data` in keeps its buffer. When data_ grows, it moves its inner vectors without
    // moving their buffers, so pointers given to gguf for earlier tensors stay valid.
    data_.push_back(std::move(data));
    gguf_set_tensor_data(gguf_.get(), name.c_str(), data_.back().data());
}

void GgufModelWriter::write(const std::filesystem::path& path) const {
    // "e" is the glibc flag for close-on-exec.
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (file == nullptr) {
        throw std::runtime_error("cannot create model file " + path.string());
    }
    // false asks for the tensor data as well as the metadata.
    const bool written = gguf_write_to_file_ptr(gguf_.get(), file, false);
    // fclose runs even after a failed write, so the file is always closed. Its result counts
    // because buffered bytes reach the file only on close.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        throw std::runtime_error("cannot write model file " + path.string());
    }
}

}  // namespace varnelo::test
