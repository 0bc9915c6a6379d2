#!/usr/bin/env bash
# Makes the tiny tagged audio files of tests/fixtures/audio with ffmpeg.
# The results are committed, so the tests need no encoder; run this only to
# remake them. Every file is about one second of a quiet tone at a low rate.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/audio
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# The source tone and two small cover pictures (a PNG and a JPEG).
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -af volume=0.1 -ac 1 "$tmp/tone.wav"
ff -f lavfi -i "color=c=0x3366cc:s=8x8:d=1" -frames:v 1 "$tmp/cover.png"
ff -f lavfi -i "color=c=0xcc6633:s=16x16:d=1" -frames:v 1 -q:v 10 "$tmp/cover.jpg"
cp "$tmp/cover.png" "$out/cover.png"
cp "$tmp/cover.jpg" "$out/cover.jpg"

# Common tags; each file gets its own title.
common=(-metadata "artist=Fixture Artist" -metadata "album=Fixture Album"
  -metadata "album_artist=Fixture Band" -metadata "composer=Fixture Composer" -metadata "genre=Ambient"
  -metadata "date=2021-05-04" -metadata "track=3/10" -metadata "disc=1/2")

# MP3 with ID3v2.4 and no picture.
ff -i "$tmp/tone.wav" -c:a libmp3lame -b:a 8k -id3v2_version 4 -metadata "title=MP3 Tone" "${common[@]}" "$out/tone.mp3"
# MP3 with ID3v2.3 and an embedded front cover (PNG).
ff -i "$tmp/tone.wav" -i "$tmp/cover.png" -map 0:a -map 1:v -c:a libmp3lame -b:a 8k -c:v copy \
  -id3v2_version 3 -metadata:s:v "comment=Cover (front)" -disposition:v attached_pic \
  -metadata "title=MP3 Cover" "${common[@]}" "$out/cover.mp3"
# M4A (AAC in MP4) with an embedded cover (JPEG).
ff -i "$tmp/tone.wav" -i "$tmp/cover.jpg" -map 0:a -map 1:v -c:a aac -b:a 16k -c:v copy \
  -disposition:v attached_pic -metadata "title=M4A Cover" "${common[@]}" -f ipod "$out/cover.m4a"
# M4A without a picture.
ff -i "$tmp/tone.wav" -c:a aac -b:a 16k -metadata "title=M4A Tone" "${common[@]}" -f ipod "$out/tone.m4a"
# Raw AAC (ADTS) with an ID3v2 tag in front.
ff -i "$tmp/tone.wav" -c:a aac -b:a 16k -write_id3v2 1 -metadata "title=AAC Tone" "${common[@]}" -f adts "$out/tone.aac"
# WAV: ffmpeg writes the tags as a RIFF INFO chunk.
ff -i "$tmp/tone.wav" -c:a pcm_u8 -metadata "title=WAV Tone" "${common[@]}" "$out/tone.wav"
# Ogg Vorbis with Vorbis comments.
ff -i "$tmp/tone.wav" -c:a libvorbis -q:a 0 -metadata "title=OGG Tone" "${common[@]}" "$out/tone.ogg"
# AIFF with an ID3v2 chunk.
ff -i "$tmp/tone.wav" -c:a pcm_s8 -write_id3v2 1 -metadata "title=AIFF Tone" "${common[@]}" "$out/tone.aiff"
# FLAC with Vorbis comments and an embedded front cover (PNG).
ff -i "$tmp/tone.wav" -i "$tmp/cover.png" -map 0:a -map 1:v -c:a flac -c:v copy \
  -metadata:s:v "comment=Cover (front)" -disposition:v attached_pic -metadata "title=FLAC Cover" "${common[@]}" "$out/cover.flac"
# FLAC without tags.
ff -i "$tmp/tone.wav" -c:a flac -map_metadata -1 "$out/untagged.flac"

ls -l "$out"
