// Usage: generate-asset-table DIST_DIR OUTPUT_CPP
// Compresses every file under DIST_DIR with Brotli (fonts too: one rule for every
// file) and writes a C++ source holding the constant asset table, sorted by key,
// and the script hashes of each HTML document.
#include "bundle/generator/inline_scripts.hpp"

#include <brotli/encode.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes.str();
}

std::string compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  std::size_t size = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                            data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string cxx_string(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      literal += '\\';
    }
    literal += c;
  }
  return literal + '"';
}

void write_bytes(std::ostream& out, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    if (i % 24 == 23) {
      out << '\n';
    }
  }
}

void generate(const fs::path& dist, std::ostream& out) {
  std::map<std::string, fs::path> files; // sorted by key, as lookup needs
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) {
      std::string key = "/";
      key += fs::relative(entry.path(), dist).generic_string();
      files.emplace(std::move(key), entry.path());
    }
  }
  if (files.empty()) {
    throw std::runtime_error("no files under " + dist.string());
  }

  out << "// Generated from the UI build by generate-asset-table; do not edit.\n"
         "#include <iterator>\n#include <span>\n\n#include \"bundle/asset_table.hpp\"\n\nnamespace "
         "mossgate::bundle {\nnamespace {\n\n";
  std::ostringstream assets;
  std::ostringstream documents;
  std::size_t index = 0;
  for (const auto& [key, path] : files) {
    const std::string data = read_file(path);
    out << "constexpr unsigned char file_" << index << "[] = {\n";
    write_bytes(out, compress(data));
    out << "};\n";
    assets << "    {" << cxx_string(key) << ", file_" << index << ", " << data.size() << "},\n";
    if (key.ends_with(".html")) {
      out << "constexpr std::string_view hashes_" << index << "[] = {";
      for (const auto script : mossgate::bundle::inline_scripts(data)) {
        out << cxx_string(mossgate::bundle::script_hash(script)) << ", ";
      }
      out << "\"\"};\n";
      documents << "    {" << cxx_string(key) << ", std::span(hashes_" << index
                << ").first(std::size(hashes_" << index << ") - 1)},\n";
    }
    ++index;
  }
  out << "\nconstexpr Asset assets[] = {\n"
      << assets.str() << "};\n"
      << "const DocumentHashes documents[] = {\n"
      << documents.str() << "};\n"
      << "\n} // namespace\n\nconst AssetTable& embedded_assets() {\n"
         "  static const AssetTable table{assets, documents};\n  return table;\n}\n\n"
         "} // namespace mossgate::bundle\n";
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: generate-asset-table DIST_DIR OUTPUT_CPP\n";
    return 2;
  }
  try {
    std::ostringstream source;
    generate(argv[1], source);
    // Vite rewrites ui/dist on every build; leaving an unchanged table untouched lets the
    // build system skip recompiling it and relinking both programs.
    if (fs::exists(argv[2]) && read_file(argv[2]) == source.str()) {
      return 0;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << source.str();
    if (!out) {
      throw std::runtime_error(std::string("cannot write ") + argv[2]);
    }
  } catch (const std::exception& error) {
    std::cerr << "generate-asset-table: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
