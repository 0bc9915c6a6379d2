#pragma once
// Song counts per artist and album and per composer and album, kept by the
// database itself: triggers on songs, albums and the link tables move them with
// every change, so the artist and composer lists read a few thousand counts
// instead of every link of every song, and no write path has to remember them.
//
// artist_album_totals (artist_id, album_id, songs): the present songs of that
// album linked to the artist (credited on the song, or album artist of its
// album; a song linked both ways counts once). composer_album_totals
// (composer_id, album_id, tagged, songs): the present songs of that album linked
// to the composer by the composer tag, and by any link. album_id is '' for songs
// without an album (a text, so it never meets an album's id). Rows at zero are
// removed.
#include "lib/db.hpp"

namespace orvanta {

// Makes the tables and their triggers, or remakes them (and counts every total
// again) when they are not all there as this program makes them. A database
// that cannot be written keeps what it has.
void install_group_totals(db::Connection& conn);

// The tables are there with every trigger that keeps them, as this program
// makes them: their counts can be read.
bool group_totals_ready(db::Connection& conn);

}  // namespace orvanta
