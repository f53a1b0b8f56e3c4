#pragma once

#include <cstdint>

#include "runtime/BinaryStream.h"
#include "runtime/Bytes.h"

namespace zerl {

// Bytes for a writer: held in memory (a header), or a stretch of an input file that goes to the
// output through the writer's buffer, never whole in memory (an entry's samples).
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

    rt::Bytes bytes;
    rt::BinaryStream* source = nullptr;
    std::int64_t position = 0;
    std::int64_t count = 0;
};

// Writes the piece to out; for a stretch of a file, the source's position moves past it. A
// stretch the source cannot give whole (it became shorter while we read it) fails out, with
// out.SourceFailed() set and a reason that names the source. False when out has failed.
inline bool WritePiece(rt::BinaryStream& out, const DataPiece& piece) {
    if (!piece.source) {
        out.Write(piece.bytes);
        return !out.Failed();
    }
    piece.source->SetPosition(piece.position);
    return out.CopyAllFrom(*piece.source, piece.count);
}

}  // namespace zerl
