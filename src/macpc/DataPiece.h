#pragma once

#include <cstdint>
#include <span>

#include "runtime/BinaryStream.h"
#include "runtime/Bytes.h"

namespace zerl {

// Bytes for a writer: held in memory (a header), borrowed from memory that outlives the write
// (a resource of an open fork), or a stretch of an input file that goes to the output through
// the writer's buffer, never whole in memory (an entry's samples).
struct DataPiece {
    DataPiece() = default;
    DataPiece(rt::Bytes held) : bytes(std::move(held)) {}  // NOLINT: bytes are a piece

    // count bytes of source from position on. The source must hold them all: a writer's table
    // has promised them, so a source that gives fewer fails the write (see WritePiece).
    static DataPiece FromStream(rt::BinaryStream& source, std::int64_t position,
                                std::int64_t count) {
        DataPiece piece;
        piece.source = &source;
        piece.position = position;
        piece.count = count;
        return piece;
    }

    static DataPiece Borrowed(std::span<const std::uint8_t> bytes) {
        DataPiece piece;
        piece.borrowed = bytes;
        return piece;
    }

    rt::Bytes bytes;
    std::span<const std::uint8_t> borrowed;  // written after bytes
    rt::BinaryStream* source = nullptr;
    std::int64_t position = 0;
    std::int64_t count = 0;
};

// Writes the piece to out; for a stretch of a file, the source's position moves past it. A
// stretch the source cannot give whole (it became shorter while we read it, or the system
// failed a read of it now or before) fails out, with out.SourceFailed() set and a reason that
// names the source (its ReadError after a failed read). False when out has failed.
inline bool WritePiece(rt::BinaryStream& out, const DataPiece& piece) {
    if (!piece.source) {
        out.Write(piece.bytes);
        out.Write(piece.borrowed);
        return !out.Failed();
    }
    piece.source->SetPosition(piece.position);
    return out.CopyAllFrom(*piece.source, piece.count);
}

}  // namespace zerl
