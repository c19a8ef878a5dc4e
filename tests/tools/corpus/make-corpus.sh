#!/usr/bin/env bash
# Remakes the corpus of files that the audio writers themselves wrote, and manifest.tsv, the table that
# says for each file which writer wrote it, how, and what ostrel-host must render of it.
#
# Run it from anywhere: bash tests/tools/corpus/make-corpus.sh. It needs sox, ffmpeg, lame, flac,
# mpg123 and sndfile-convert; the tests need none of them, only the files it leaves here. Every writer
# runs with an argument vector, each twice where it can: to a file, and to a pipe (its standard output
# through cat), where it cannot seek back to fill in its sizes. The sources are synthesised with fixed
# parameters and sox's repeatable random numbers; what libsndfile stamps in (the time in a PEAK chunk
# and a MAT5 header, an Ogg stream's serial number it draws) differs in a file made again, which is one
# reason why the files are checked in.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
manifest=$work/manifest.tsv

# The version a writer reports; sndfile-convert has no --version, and sndfile-info names the library
# they share in its usage.
version_of() {
  case $1 in
  sox) sox --version | sed 's/^sox: *//' ;;
  ffmpeg) ffmpeg -version | head -n 1 | sed 's/ Copyright.*//' ;;
  lame) lame --version | head -n 1 ;;
  flac) flac --version ;;
  sndfile-convert) { sndfile-info 2>&1 || true; } | grep -o 'libsndfile-[0-9.]*[0-9]' | head -n 1 ;;
  esac
}

# The command as the shell would take it back, for the manifest.
quoted() {
  local word out=""
  for word in "$@"; do
    out+="${out:+ }$(printf '%q' "$word")"
  done
  printf '%s' "$out"
}

# One manifest row: file, writer, version, command, reference, why the reference is not the reference
# decoder's plain reading of the row's own file ("-" where it is), warnings ("-" for none; several are
# joined by " | "; {in} stands for the input's name as given to ostrel-host).
#
# A reference is "DECODER [FILE] [OPERATION...]": what the decoder, libsndfile or mpg123 (the gapless
# MPEG decoder, as the mpg123 program configures it), reads of FILE (the row's own file where none is
# named), with each operation applied in turn:
#   first=N     only the first N frames;
#   silence=F+N the N frames from frame F on made silence (a damaged frame in the undamaged file's
#               reading);
#   insert=F+N  N frames of silence inserted before frame F (a frame the decoder skipped, in its reading
#               of the damaged file).
add_row() {
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$(version_of "$2")" "$3" "$4" "$5" "$6" >>"$manifest"
}

# A file a writer wrote whose first bytes are its error message is no file of the corpus.
check_written() {
  if [[ ! -s $1 ]] || head -c 64 "$1" | grep -aq -e '^Not able' -e '^Error'; then
    echo "make-corpus: the writer did not write $1" >&2
    exit 1
  fi
}

# to_file NAME WRITER REFERENCE WHY WARNING COMMAND...: the writer writes NAME itself.
to_file() {
  local name=$1 writer=$2 reference=$3 why=$4 warning=$5
  shift 5
  "$@"
  check_written "$name"
  add_row "$name" "$writer" "$(quoted "$@")" "$reference" "$why" "$warning"
}

# to_pipe NAME WRITER REFERENCE WHY WARNING COMMAND...: the writer writes to its standard output, a pipe.
to_pipe() {
  local name=$1 writer=$2 reference=$3 why=$4 warning=$5
  shift 5
  "$@" | cat >"$name"
  check_written "$name"
  add_row "$name" "$writer" "${pipe_link:-}$(quoted "$@") | cat > $name" "$reference" "$why" "$warning"
}

# The frames libsndfile reads from a file, to the end of what it holds.
frames_read() {
  local raw=$work/frames.raw channels
  rm -f "$raw"
  sndfile-convert -pcm32 "$1" "$raw" >/dev/null
  if [[ ! -f $raw ]]; then
    echo "make-corpus: libsndfile does not read $1" >&2
    exit 1
  fi
  channels=$(sndfile-info "$1" | sed -n 's/^Channels *: *//p')
  echo $(($(stat -c %s "$raw") / 4 / channels))
}

# cut_short NAME WRITER [OFFSET BYTES WHY]: a copy of NAME cut to 60% of its bytes, inside its samples
# (the headers are a few dozen bytes, the samples thousands), which holds the whole file's first frames,
# with the warning that the header declares more. Where libsndfile does not read all of them (WHY), the
# frames held are the whole frames after the samples' OFFSET, of BYTES each.
cut_short() {
  local name=$1 writer=$2 cut="cut-${1}" size declared held why=$none
  size=$(stat -c %s "$name")
  declared=$(frames_read "$name")
  head -c $((size * 6 / 10)) "$name" >"$cut"
  if (($# > 2)); then
    held=$(((size * 6 / 10 - $3) / $4)) why="$5; the count is every whole frame the copy holds"
  else
    held=$(frames_read "$cut")
  fi
  add_row "$cut" "$writer" "head -c $((size * 6 / 10)) $name > $cut" "$sf $name first=$held" "$why" \
    "{in} holds fewer frames than its header declares ($held of $declared; cut short?); only those were rendered"
}

sf=libsndfile
none=-

# Where a CAF file's samples start: after its data chunk's id, size and edit count. libsndfile reads
# fewer frames than such a file holds once it is cut short, and does not open ffmpeg's.
caf_samples_at() {
  echo $(($(grep -obUa data "$1" | head -n 1 | cut -d : -f 1) + 16))
}
cut_caf="libsndfile reads fewer frames of a CAF file cut short than it holds, and opens none of ffmpeg's"
cut_voc="libsndfile does not open a VOC file cut short"

# The sources: tones and noise of a quarter of a second or so, at the rates each format takes.
sox -R -n -r 8000 -c 1 -b 16 mono8k.wav synth 0.25 sine 440 vol 0.7
sox -R -n -r 8000 -c 2 -b 16 stereo8k.wav synth 0.25 sine 440 whitenoise vol 0.5
sox -R -n -r 44100 -c 2 -b 16 stereo44k.wav synth 0.3 sine 440 whitenoise vol 0.5
sox -R -n -r 22050 -c 1 -b 16 mono22k.wav synth 0.3 sine 330 vol 0.6
sox -R -n -r 11025 -c 1 -b 16 mono11k.wav synth 0.3 sine 220 vol 0.6
# A cover picture of over 64 KiB (a spectrogram of noise, which compresses badly).
sox -R -n -n synth 2 whitenoise spectrogram -x 400 -y 257 -o cover.png


# sox: its own writers for most formats, libsndfile's inside it for W64 and CAF.
for spec in "wav:16:" "wav:32:floating-point" "wav:8:u-law" "w64:16:" "aiff:16:" "aifc:16:" \
  "au:16:" "8svx:8:" "voc:8:" "voc:16:" "avr:16:" "sph:16:" "sf:16:" "caf:16:" "wve:8:a-law" \
  "flac:16:" "ogg::"; do
  IFS=: read -r type bits encoding <<<"$spec"
  options=()
  [[ -n $bits ]] && options+=(-b "$bits")
  [[ -n $encoding ]] && options+=(-e "$encoding")
  source=mono8k.wav
  [[ $type == wav && $bits == 16 ]] && source=stereo8k.wav
  stem="sox-${type}${bits:+-$bits}${encoding:+-$encoding}"
  comment=()
  [[ $type == wav || $type == aiff ]] && comment=(--comment "Ostrel corpus")
  to_file "$stem.$type" sox "$sf" "$none" "$none" sox -R -D -V1 "$source" "${comment[@]}" "${options[@]}" \
    "$stem.$type"
  # sox writes these only to a file.
  [[ $type =~ ^(voc|avr)$ ]] && continue
  # A pipe's file holds the samples the file written alone does; but for sox's CAF and W64 (libsndfile's
  # writers inside it), whose header is written again to the pipe: CAF's declares no samples, and W64's
  # headers after the first are read as samples, by sox and libsndfile alike.
  reference="$sf $stem.$type" warning=$none
  [[ $type == caf ]] && reference=$sf warning="{in} holds no audio; the output is empty"
  [[ $type == w64 ]] && reference=$sf
  to_pipe "$stem-piped.$type" sox "$reference" "$none" "$warning" sox -R -D -V1 "$source" "${comment[@]}" \
    "${options[@]}" -t "$type" -
done
for name in sox-wav-16.wav sox-w64-16.w64 sox-aiff-16.aiff sox-aifc-16.aifc sox-au-16.au \
  sox-8svx-8.8svx sox-avr-16.avr sox-sph-16.sph; do
  cut_short "$name" sox
done
cut_short sox-caf-16.caf sox "$(caf_samples_at sox-caf-16.caf)" 2 "$cut_caf"
cut_short sox-voc-8.voc sox 32 1 "$cut_voc"

# ffmpeg, bit-exact: no encoder strings of its version.
ff=(ffmpeg -nostdin -hide_banner -loglevel error -i)
bitexact=(-fflags +bitexact -flags:a +bitexact)
for spec in "wav:pcm_s16le:wav:-metadata title=Ostrel -write_bext 1" "wav:pcm_f32le:wav:" \
  "rf64:pcm_s16le:wav:-rf64 always" "w64:pcm_s16le:w64:" "aiff:pcm_s16be:aiff:-write_id3v2 1 -metadata title=Ostrel" \
  "au:pcm_s16be:au:" "caf:pcm_s16le:caf:" "voc:pcm_u8:voc:" "voc:pcm_s16le:voc:" "sf:pcm_s16le:ircam:" \
  "flac:flac:flac:" "ogg:libvorbis:ogg:"; do
  IFS=: read -r suffix codec muxer extra <<<"$spec"
  read -r -a extras <<<"$extra"
  stem="ffmpeg-${suffix}-${codec}"
  to_file "$stem.$suffix" ffmpeg "$sf" "$none" "$none" "${ff[@]}" mono8k.wav "${bitexact[@]}" -c:a "$codec" \
    "${extras[@]}" -f "$muxer" "$stem.$suffix"
  # ffmpeg's RF64 and CAF to a pipe give no length (a ds64 chunk of zeros, a data size of all ones),
  # which libsndfile takes for no frames, or does not open.
  why=$none
  [[ $suffix == rf64 ]] && why="libsndfile reads no frames of RF64 whose ds64 sizes a pipe left 0"
  [[ $suffix == caf ]] && why="libsndfile does not open CAF whose data size a pipe left all ones"
  to_pipe "$stem-piped.$suffix" ffmpeg "$sf $stem.$suffix" "$why" "$none" "${ff[@]}" mono8k.wav "${bitexact[@]}" \
    -c:a "$codec" "${extras[@]}" -f "$muxer" pipe:1
done
for name in ffmpeg-wav-pcm_s16le.wav ffmpeg-rf64-pcm_s16le.rf64 ffmpeg-w64-pcm_s16le.w64 \
  ffmpeg-aiff-pcm_s16be.aiff ffmpeg-au-pcm_s16be.au; do
  cut_short "$name" ffmpeg
done
cut_short ffmpeg-voc-pcm_u8.voc ffmpeg 32 1 "$cut_voc"
cut_short ffmpeg-caf-pcm_s16le.caf ffmpeg "$(caf_samples_at ffmpeg-caf-pcm_s16le.caf)" 2 "$cut_caf"
to_file ffmpeg-mp3.mp3 ffmpeg mpg123 "$none" "$none" "${ff[@]}" stereo44k.wav "${bitexact[@]}" -c:a libmp3lame \
  -b:a 64k ffmpeg-mp3.mp3
to_pipe ffmpeg-mp3-piped.mp3 ffmpeg mpg123 "$none" "$none" "${ff[@]}" stereo44k.wav "${bitexact[@]}" -c:a libmp3lame \
  -b:a 64k -f mp3 pipe:1
to_file ffmpeg-mp3-ape.mp3 ffmpeg mpg123 "$none" "$none" "${ff[@]}" stereo44k.wav "${bitexact[@]}" -c:a libmp3lame \
  -b:a 64k -write_apetag 1 -metadata title=Ostrel ffmpeg-mp3-ape.mp3

# flac (not in Ogg, which libsndfile does not read); in blocks of 256 samples, so that a copy cut short
# holds whole frames (the others write the whole quarter second as one).
to_file flac.flac flac "$sf" "$none" "$none" flac --silent --blocksize=256 --no-padding -T TITLE=Ostrel -o flac.flac mono8k.wav
to_pipe flac-piped.flac flac "$sf flac.flac" "$none" "$none" flac --silent -T TITLE=Ostrel -c mono8k.wav
cut_short flac.flac flac

# libsndfile's own program; the type is the output name's suffix, so a pipe is a link of that name to
# the standard output, which libsndfile writes only for the formats that allow it.
for spec in "wav:" "wav:-float32" "w64:" "rf64:" "aiff:" "aiff:-float32" "au:" "caf:" "svx:" "voc:" \
  "sf:" "nist:" "mat4:" "mat5:" "pvf:" "htk:" "sds:" "avr:" "wve:-alaw" "mpc:" "paf:" "flac:" "ogg:" \
  "mp3:"; do
  IFS=: read -r suffix encoding <<<"$spec"
  options=()
  [[ -n $encoding ]] && options+=("$encoding")
  stem="sndfile-${suffix}${encoding}"
  reference=$sf
  [[ $suffix == mp3 ]] && reference=mpg123
  to_file "$stem.$suffix" sndfile-convert "$reference" "$none" "$none" sndfile-convert "${options[@]}" mono8k.wav \
    "$stem.$suffix"
  case $suffix in
  au | sf | paf | pvf | sds | avr | mpc | flac | ogg | mp3)
    ln -sf /dev/stdout "pipe.$suffix"
    pipe_link="ln -sf /dev/stdout pipe.$suffix; "
    [[ $reference == "$sf" ]] && reference="$sf $stem.$suffix"
    warning=$none
    # A MIDI sample dump written to a pipe declares a length of 0, which libsndfile reads as none.
    [[ $suffix == sds ]] && reference=$sf warning="{in} holds no audio; the output is empty"
    to_pipe "$stem-piped.$suffix" sndfile-convert "$reference" "$none" "$warning" sndfile-convert "${options[@]}" \
      mono8k.wav "pipe.$suffix"
    ;;
  esac
done
for name in sndfile-wav.wav sndfile-wav-float32.wav sndfile-w64.w64 sndfile-rf64.rf64 sndfile-aiff.aiff \
  sndfile-au.au sndfile-svx.svx sndfile-nist.nist sndfile-mat5.mat5 \
  sndfile-avr.avr sndfile-wve-alaw.wve sndfile-mpc.mpc; do
  cut_short "$name" sndfile-convert
done
cut_short sndfile-caf.caf sndfile-convert "$(caf_samples_at sndfile-caf.caf)" 2 "$cut_caf"

pipe_link=

# lame: MPEG-1, 2 and 2.5; CBR, VBR and ABR; without the Info/Xing frame (-t), with CRCs (-p), tags.
lame=(lame --quiet)
# lame would make 44.1 kHz at 64 kbit/s 24 kHz: kept at 44.1 kHz, MPEG-1.
lame44=(lame --quiet --resample 44.1)
to_file lame-cbr-44k.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -b 64 stereo44k.wav lame-cbr-44k.mp3
to_file lame-cbr-22k.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -b 32 mono22k.wav lame-cbr-22k.mp3
to_file lame-cbr-11k.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -b 16 mono11k.wav lame-cbr-11k.mp3
to_file lame-vbr-44k.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -V 6 stereo44k.wav lame-vbr-44k.mp3
to_file lame-vbr-22k.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -V 6 mono22k.wav lame-vbr-22k.mp3
to_file lame-vbr-11k.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -V 6 mono11k.wav lame-vbr-11k.mp3
to_file lame-abr-44k.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" --abr 48 stereo44k.wav lame-abr-44k.mp3
to_file lame-cbr-44k-no-info.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -t -b 64 stereo44k.wav lame-cbr-44k-no-info.mp3
to_file lame-cbr-22k-no-info.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -t -b 32 mono22k.wav lame-cbr-22k-no-info.mp3
to_file lame-vbr-44k-no-xing.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -t -V 6 stereo44k.wav lame-vbr-44k-no-xing.mp3
to_file lame-cbr-44k-crc.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -p -b 64 stereo44k.wav lame-cbr-44k-crc.mp3
to_file lame-vbr-22k-crc.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -p -V 6 mono22k.wav lame-vbr-22k-crc.mp3
to_file lame-id3v1.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -b 64 --id3v1-only --tt Ostrel --ta Corpus \
  stereo44k.wav lame-id3v1.mp3
to_file lame-id3v2.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -b 64 --id3v2-only --tt Ostrel --ta Corpus \
  stereo44k.wav lame-id3v2.mp3
to_file lame-id3v2-cover.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -b 64 --id3v2-only --tt Ostrel --ti cover.png \
  stereo44k.wav lame-id3v2-cover.mp3
to_pipe lame-cbr-44k-piped.mp3 lame mpg123 "$none" "$none" "${lame44[@]}" -b 64 stereo44k.wav -
to_pipe lame-vbr-22k-piped.mp3 lame mpg123 "$none" "$none" "${lame[@]}" -V 6 mono22k.wav -

# An APEv2 tag (header, one item, footer), which lame does not write, appended as players' taggers do.
le32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) \
    $(($1 >> 24 & 255)))"
}
ape_tag() {
  local item_size=$((8 + 6 + 6)) # sizes, "Title" and its end, "Ostrel"
  local size=$((item_size + 32))
  printf 'APETAGEX'; le32 2000; le32 $size; le32 1; le32 $((0xA0000000)); le32 0; le32 0
  le32 6; le32 0; printf 'Title\0Ostrel'
  printf 'APETAGEX'; le32 2000; le32 $size; le32 1; le32 $((0x80000000)); le32 0; le32 0
}
{ cat lame-cbr-44k.mp3; ape_tag; } >lame-ape.mp3
add_row lame-ape.mp3 lame "cat lame-cbr-44k.mp3 + an APEv2 tag > lame-ape.mp3" mpg123 "$none" "$none"

# The frames the gapless decoder gives of a file (in CD format, whatever its own).
decoded_frames() {
  echo $(($(mpg123 -q -s "$1" | wc -c) / 2 / $2))
}

# Files joined with cat: one stream, with tags between them, and streams of other rates. Where ostrel-host
# leaves frames out (past the first's Info count, or of another rate), it renders the first file's.
join() {
  local name=$1 reference=$2 why=$3 warning=$4
  shift 4
  cat "$@" >"$name"
  add_row "$name" lame "cat $* > $name" "$reference" "$why" "$warning"
}
past_count="mpg123 reads on past the Info frame's count, into the second file"
join lame-joined-no-info.mp3 mpg123 "$none" "$none" lame-cbr-44k-no-info.mp3 lame-cbr-44k-no-info.mp3
cat lame-cbr-44k.mp3 lame-cbr-44k.mp3 >joined.mp3
join lame-joined-info.mp3 "mpg123 lame-cbr-44k.mp3" "$past_count" \
  "{in}: $(($(decoded_frames joined.mp3 2) - $(decoded_frames lame-cbr-44k.mp3 2))) frames past the header's count were left out" \
  lame-cbr-44k.mp3 lame-cbr-44k.mp3
"${lame44[@]}" -t -b 64 --id3v1-only --tt Ostrel stereo44k.wav first-id3v1.mp3
"${lame44[@]}" -t -b 64 --id3v2-only --tt Ostrel --ti cover.png stereo44k.wav second-cover.mp3
{ cat first-id3v1.mp3; ape_tag; } >first-id3v1-ape.mp3
join lame-joined-id3v1-id3v2-cover.mp3 mpg123 "$none" "$none" first-id3v1.mp3 second-cover.mp3
join lame-joined-id3v1-ape-id3v2-cover.mp3 mpg123 "$none" "$none" first-id3v1-ape.mp3 second-cover.mp3
{ cat lame-id3v1.mp3; ape_tag; } >first-info-id3v1-ape.mp3
cat first-info-id3v1-ape.mp3 lame-id3v2-cover.mp3 >joined.mp3
join lame-joined-info-id3v1-ape-id3v2-cover.mp3 "mpg123 lame-id3v1.mp3" "$past_count" \
  "{in}: $(($(decoded_frames joined.mp3 2) - $(decoded_frames lame-id3v1.mp3 2))) frames past the header's count were left out" \
  first-info-id3v1-ape.mp3 lame-id3v2-cover.mp3
# The other stream's frames are every frame's samples: the decoder trims none where no Info frame counts.
join lame-joined-44k-then-22k.mp3 "mpg123 lame-cbr-44k-no-info.mp3" \
  "mpg123 reads on past the change of format, into the second file's stream" \
  "{in}: $(decoded_frames lame-cbr-22k-no-info.mp3 1) frames of another stream (MPEG-2 layer III at 22050 Hz, 1 channel) after byte $(stat -c %s lame-cbr-44k-no-info.mp3) were left out" \
  lame-cbr-44k-no-info.mp3 lame-cbr-22k-no-info.mp3

# Only what the manifest names goes into the corpus: the files the one before named go.
if [[ -f $here/manifest.tsv ]]; then
  grep -v '^#' "$here/manifest.tsv" | cut -f 1 | while read -r name; do rm -f "$here/$name"; done
fi
{
  printf '# file\twriter\tversion\tcommand\treference\twhy-not-plain\twarnings\n'
  cat "$manifest"
} >"$here/manifest.tsv"
cut -f 1 "$manifest" | while read -r name; do cp "$name" "$here/$name"; done
