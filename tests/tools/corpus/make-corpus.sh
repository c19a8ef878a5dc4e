#!/usr/bin/env bash
# Remakes the corpus of files that the audio writers themselves wrote, and manifest.tsv, the table that
# says for each file which writer wrote it, how, and what ostrel-host must render of it.
#
# Run it from anywhere: bash tests/tools/corpus/make-corpus.sh. It needs sox, ffmpeg, lame, flac,
# mpg123, sndfile-convert, GStreamer's gst-launch-1.0 (with the good and ugly plug-ins), opusenc, the
# taggers eyeD3, id3v2 and kid3-cli, mp3val, mpgtx, and a Python 3 with mutagen, scipy and soundfile
# (PYTHON, /usr/bin/python3 by default, as Debian's python3-mutagen, -scipy and -soundfile install
# them); the tests need none of them, only the files it leaves here. Every writer runs with an argument
# vector, each twice where it can: to a file, and to a pipe (its standard output through cat), where it
# cannot seek back to fill in its sizes. The sources are synthesised with fixed parameters and sox's
# repeatable random numbers; what libsndfile stamps in (the time in a PEAK chunk and a MAT5 header, an
# Ogg stream's serial number it draws) differs in a file made again, and in the copies made of it,
# which is one reason why the files are checked in.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
manifest=$work/manifest.tsv
python=${PYTHON:-/usr/bin/python3}

# The version a writer reports; sndfile-convert has no --version, and sndfile-info names the library
# they share in its usage; the Python modules name theirs, soundfile the libsndfile it uses too.
version_of() {
  case $1 in
  sox) sox --version | sed 's/^sox: *//' ;;
  ffmpeg) ffmpeg -version | head -n 1 | sed 's/ Copyright.*//' ;;
  lame) lame --version | head -n 1 ;;
  flac) flac --version ;;
  sndfile-convert) { sndfile-info 2>&1 || true; } | grep -o 'libsndfile-[0-9.]*[0-9]' | head -n 1 ;;
  gst-launch-1.0) gst-launch-1.0 --version | sed -n 2p ;;
  opusenc) opusenc --version | head -n 1 ;;
  eyeD3) echo "eyeD3 $(eyeD3 --version 2>&1 | head -n 1)" ;;
  id3v2) id3v2 --version | head -n 2 | tr '\n' ' ' | sed 's/ Uses \(.*\) $/ (\1)/' ;;
  kid3-cli) kid3-cli --help | head -n 1 | sed 's/ (c).*//' ;;
  mp3val) echo "MP3val $({ mp3val 2>&1 || true; } | sed -n 's/^Version \(.*\)\.$/\1/p')" ;;
  mpgtx) { mpgtx -v 2>&1 || true; } | head -n 1 ;;
  python3) "$python" --version ;;
  mutagen) "$python" -c 'import mutagen; print("mutagen", mutagen.version_string)' ;;
  scipy) "$python" -c 'import scipy; print("scipy", scipy.__version__)' ;;
  soundfile)
    "$python" -c 'import soundfile as s; print(f"soundfile {s.__version__} (libsndfile-{s.__libsndfile_version__})")'
    ;;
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

# A check sum of what the decoder reads of a file: libsndfile's samples (as 32-bit integers), or the
# MPEG decoder's (in CD format); "not opened" where libsndfile does not open it.
reading_of() {
  case $1 in
  libsndfile)
    rm -f "$work/reading.raw"
    sndfile-convert -pcm32 "$2" "$work/reading.raw" >/dev/null 2>&1 || true
    if [[ -f $work/reading.raw ]]; then md5sum <"$work/reading.raw"; else echo "not opened"; fi
    ;;
  mpg123) mpg123 -q -s "$2" 2>/dev/null | md5sum ;;
  esac
}
# why_unless_alike DECODER FILE OTHER WHY: "-" where the decoder reads FILE as it reads OTHER, else WHY.
why_unless_alike() {
  if [[ $(reading_of "$1" "$2") == "$(reading_of "$1" "$3")" ]]; then echo "$none"; else echo "$4"; fi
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
#
# A WHY of "?REASON" is REASON only where the decoder does not read the row's file as it reads the file
# that the reference names, "-" where it does.
add_row() {
  local why=$5 decoder other
  if [[ $why == \?* ]]; then
    read -r decoder other _ <<<"$4"
    [[ $other == *=* ]] && other=
    why=$(why_unless_alike "$decoder" "$1" "${other:-$1}" "${why#\?}")
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$(version_of "$2")" "$3" "$4" "$why" "$6" >>"$manifest"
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
# A writer that fails only where it would seek back to its sizes (GStreamer's sink, at the end) has
# written all it writes: that is what a pipe's reader gets.
to_pipe() {
  local name=$1 writer=$2 reference=$3 why=$4 warning=$5 status
  shift 5
  set +e
  "$@" 2>"$work/errors" | cat >"$name"
  status=("${PIPESTATUS[@]}")
  set -e
  if ((status[1] != 0)) || { ((status[0] != 0)) && ! grep -q 'Illegal seek' "$work/errors"; }; then
    cat "$work/errors" >&2
    echo "make-corpus: the writer failed to write $name" >&2
    exit 1
  fi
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
# leaves frames out (of another rate), it renders the first file's.
join() {
  local name=$1 reference=$2 why=$3 warning=$4
  shift 4
  cat "$@" >"$name"
  add_row "$name" lame "cat $* > $name" "$reference" "$why" "$warning"
}
# The frames past an Info frame's count are audio, the second file's Info frame among them, as the
# decoder reads them.
join lame-joined-no-info.mp3 mpg123 "$none" "$none" lame-cbr-44k-no-info.mp3 lame-cbr-44k-no-info.mp3
join lame-joined-info.mp3 mpg123 "$none" "$none" lame-cbr-44k.mp3 lame-cbr-44k.mp3
"${lame44[@]}" -t -b 64 --id3v1-only --tt Ostrel stereo44k.wav first-id3v1.mp3
"${lame44[@]}" -t -b 64 --id3v2-only --tt Ostrel --ti cover.png stereo44k.wav second-cover.mp3
{ cat first-id3v1.mp3; ape_tag; } >first-id3v1-ape.mp3
join lame-joined-id3v1-id3v2-cover.mp3 mpg123 "$none" "$none" first-id3v1.mp3 second-cover.mp3
join lame-joined-id3v1-ape-id3v2-cover.mp3 mpg123 "$none" "$none" first-id3v1-ape.mp3 second-cover.mp3
{ cat lame-id3v1.mp3; ape_tag; } >first-info-id3v1-ape.mp3
join lame-joined-info-id3v1-ape-id3v2-cover.mp3 mpg123 "$none" "$none" first-info-id3v1-ape.mp3 lame-id3v2-cover.mp3
# The other stream's frames are every frame's samples: the decoder trims none where no Info frame counts.
join lame-joined-44k-then-22k.mp3 "mpg123 lame-cbr-44k-no-info.mp3" \
  "mpg123 reads on past the change of format, into the second file's stream" \
  "{in}: $(decoded_frames lame-cbr-22k-no-info.mp3 1) frames of another stream (MPEG-2 layer III at 22050 Hz, 1 channel) after byte $(stat -c %s lame-cbr-44k-no-info.mp3) were left out" \
  lame-cbr-44k-no-info.mp3 lame-cbr-22k-no-info.mp3

# to_copy NAME SOURCE WRITER REFERENCE WHY WARNING COMMAND...: the writer (a tagger, a repairer) changes
# NAME, a copy of SOURCE, in place.
to_copy() {
  local name=$1 source=$2 writer=$3 reference=$4 why=$5 warning=$6
  shift 6
  cp "$source" "$name"
  "$@" >/dev/null
  check_written "$name"
  add_row "$name" "$writer" "cp $source $name; $(quoted "$@")" "$reference" "$why" "$warning"
}

# GStreamer 1.22: its muxers and encoders, from the WAV sources as wavparse reads them. To a pipe, its
# WAV and AIFF keep the placeholders of their sizes (RIFF 0x7FFF0024 and data 0x7FFF0000; FORM
# 0x7FFF002E and SSND 0x7FFF0008, and a COMM count of their frames), a stream's; xingmux counts its own
# frame in a file, and to a pipe it counts the frames it saw before the stream's start was written,
# one or two short: the decoder plays on past that count, and so must the host.
gst=(gst-launch-1.0 -q)
gst_mono=(filesrc location=mono8k.wav ! wavparse ! audioconvert !)
gst_stereo=(filesrc location=stereo44k.wav ! wavparse ! audioconvert !)
gst_tags=(taginject "tags=title=Ostrel,artist=Corpus" !)
gst_cbr=(lamemp3enc target=bitrate bitrate=64 cbr=true !)
for spec in "wavenc.wav:mono:wavenc" "aiffmux.aiff:mono:aiffmux" "flacenc.flac:mono:flacenc" \
  "lamemp3enc.mp3:stereo:cbr" "lamemp3enc-xingmux.mp3:stereo:lamemp3enc xingmux" \
  "lamemp3enc-cbr-xingmux.mp3:stereo:cbr xingmux" "id3v2mux.mp3:stereo:tags cbr id3v2mux" \
  "apev2mux.mp3:stereo:tags cbr apev2mux" "twolamemp2enc.mp2:stereo:twolamemp2enc"; do
  IFS=: read -r file source elements <<<"$spec"
  pipeline=()
  [[ $source == mono ]] && pipeline+=("${gst_mono[@]}") || pipeline+=("${gst_stereo[@]}")
  for element in $elements; do
    case $element in
    tags) pipeline+=("${gst_tags[@]}") ;;
    cbr) pipeline+=("${gst_cbr[@]}") ;;
    *) pipeline+=("$element" !) ;;
    esac
  done
  [[ ${pipeline[-1]} == ! ]] || pipeline+=(!)
  stem="gst-${file%.*}" suffix=${file##*.}
  decoder=$sf
  [[ $suffix == mp? ]] && decoder=mpg123
  to_file "$stem.$suffix" gst-launch-1.0 "$decoder" "$none" "$none" "${gst[@]}" "${pipeline[@]}" filesink \
    "location=$stem.$suffix"
  reference="$decoder $stem.$suffix"
  [[ $decoder == mpg123 ]] && reference=$decoder
  # libsndfile reads a placeholder's samples to the file's end, a chunk after them included.
  to_pipe "$stem-piped.$suffix" gst-launch-1.0 "$reference" \
    "?libsndfile reads the chunk after the samples as samples, where a placeholder gives their size" "$none" \
    "${gst[@]}" "${pipeline[@]}" fdsink fd=1
done

# Python's writers: the standard library's wave, scipy's wavfile (which writes no chunk but fmt and
# data: the chunks after the data are a LIST chunk of an odd size and its pad byte, and an ID3v2 chunk,
# appended as a tagging application appends them, the RIFF size made to count them), and soundfile
# (libsndfile, whose W64 MS ADPCM written from Python counts 2^63 - 10001 frames in its fact chunk).
wave_copy='import sys, wave
with wave.open(sys.argv[1]) as source:
    params, frames = source.getparams(), source.readframes(source.getnframes())
with wave.open(sys.argv[2] if sys.argv[2] != "-" else sys.stdout.buffer, "wb") as out:
    out.setparams(params)
    out.writeframes(frames)'
to_file python-wave.wav python3 "$sf" "$none" "$none" "$python" -c "$wave_copy" stereo8k.wav python-wave.wav
to_pipe python-wave-piped.wav python3 "$sf python-wave.wav" "$none" "$none" "$python" -c "$wave_copy" \
  stereo8k.wav -
scipy_write='import sys
import numpy
from scipy.io import wavfile
rate, samples = wavfile.read(sys.argv[1])
wavfile.write(sys.argv[3], rate, samples if sys.argv[2] == "int16" else (samples / 32768).astype("float32"))'
to_file scipy-wavfile-int16.wav scipy "$sf" "$none" "$none" "$python" -c "$scipy_write" stereo8k.wav int16 \
  scipy-wavfile-int16.wav
to_file scipy-wavfile-float32.wav scipy "$sf" "$none" "$none" "$python" -c "$scipy_write" mono8k.wav float32 \
  scipy-wavfile-float32.wav
append_chunks='import struct, sys
name = sys.argv[1]
with open(name, "r+b") as f:
    data = f.read()
    info = b"INFO" + b"INAM" + struct.pack("<I", 7) + b"Ostrel\0" + b"\0"
    id3 = b"ID3\4\0\0\0\0\0\x11" + b"TIT2" + struct.pack(">I", 7) + b"\0\0\3Ostrel"
    chunks = b"LIST" + struct.pack("<I", len(info) - 1) + info + b"id3 " + struct.pack("<I", len(id3)) + id3
    f.seek(0, 2)
    f.write(chunks)
    f.seek(4)
    f.write(struct.pack("<I", len(data) + len(chunks) - 8))'
to_copy scipy-wavfile-float32-chunks.wav scipy-wavfile-float32.wav scipy "$sf scipy-wavfile-float32.wav" "$none" \
  "$none" "$python" -c "$append_chunks" scipy-wavfile-float32-chunks.wav
soundfile_write='import sys
import soundfile
samples, rate = soundfile.read(sys.argv[1], dtype="int16")
soundfile.write(sys.argv[4], samples, rate, subtype=sys.argv[3], format=sys.argv[2])'
for spec in "wav:WAV:PCM_24" "flac:FLAC:PCM_16" "w64:W64:MS_ADPCM"; do
  IFS=: read -r suffix format subtype <<<"$spec"
  name="soundfile-${suffix}-${subtype,,}.$suffix"
  to_file "$name" soundfile "$sf" "$none" "$none" "$python" -c "$soundfile_write" mono8k.wav "$format" \
    "$subtype" "$name"
done

# The taggers, on copies of an MP3 (lame's, with its Info frame) and of what else each tags: mutagen's
# ID3v2.3 and 2.4 tags, one with a large padding, and an APEv2 tag at the end; its unsynchronisation
# (a v2.3 tag whose false syncs in a small cover are broken up by its own encoder, which it applies on
# reading but not on saving, the tag's flag set); eyeD3 with a small cover; id3v2 (id3lib, which writes
# an ID3v1 tag at the end too, on any file); kid3-cli.
sox -R -n -n synth 0.5 whitenoise spectrogram -x 100 -y 65 -r -m -q 4 -o small-cover.png
mutagen_id3='import sys
from mutagen.id3 import ID3, TIT2, TPE1
tags = ID3()
tags.add(TIT2(encoding=3, text="Ostrel"))
tags.add(TPE1(encoding=3, text="Corpus"))
tags.save(sys.argv[3], v2_version=int(sys.argv[1]), padding=lambda info: int(sys.argv[2]))'
to_copy mutagen-id3v23.mp3 lame-cbr-44k.mp3 mutagen mpg123 "$none" "$none" "$python" -c "$mutagen_id3" 3 1024 \
  mutagen-id3v23.mp3
to_copy mutagen-id3v24.mp3 lame-cbr-44k.mp3 mutagen mpg123 "$none" "$none" "$python" -c "$mutagen_id3" 4 1024 \
  mutagen-id3v24.mp3
to_copy mutagen-id3v24-padding.mp3 lame-cbr-44k.mp3 mutagen mpg123 "$none" "$none" "$python" -c "$mutagen_id3" 4 \
  5000 mutagen-id3v24-padding.mp3
mutagen_unsync='import sys
from mutagen.id3 import ID3, APIC, TIT2
from mutagen.id3._util import unsynch, BitPaddedInt
tags = ID3()
tags.add(TIT2(encoding=3, text="Ostrel"))
tags.add(APIC(encoding=0, mime="image/png", type=3, desc="", data=open(sys.argv[1], "rb").read()))
tags.save(sys.argv[2], v2_version=3, padding=lambda info: 0)
with open(sys.argv[2], "r+b") as f:
    data = f.read()
    size = BitPaddedInt(data[6:10])
    body = unsynch.encode(data[10:10 + size])
    f.seek(0)
    f.write(data[:5] + bytes([data[5] | 0x80]) + BitPaddedInt.to_str(len(body), width=4) + body + data[10 + size:])'
to_copy mutagen-id3v23-unsync.mp3 lame-cbr-44k.mp3 mutagen mpg123 "$none" "$none" "$python" -c "$mutagen_unsync" \
  small-cover.png mutagen-id3v23-unsync.mp3
mutagen_ape='import sys
from mutagen.apev2 import APEv2
tags = APEv2()
tags["Title"] = "Ostrel"
tags.save(sys.argv[1])'
to_copy mutagen-apev2.mp3 lame-cbr-44k.mp3 mutagen mpg123 "$none" "$none" "$python" -c "$mutagen_ape" mutagen-apev2.mp3
mutagen_other='import sys
import mutagen
from mutagen.id3 import TIT2
audio = mutagen.File(sys.argv[1])
if audio.tags is None:
    audio.add_tags()
if hasattr(audio.tags, "add"):
    audio.tags.add(TIT2(encoding=3, text="Ostrel"))
else:
    audio.tags["TITLE"] = "Ostrel"
audio.save()'
for source in sox-wav-16.wav sox-aiff-16.aiff flac.flac; do
  to_copy "mutagen-$source" "$source" mutagen "$sf $source" "$none" "$none" "$python" -c "$mutagen_other" \
    "mutagen-$source"
done
to_copy eyed3-cover.mp3 lame-cbr-44k.mp3 eyeD3 mpg123 "$none" "$none" eyeD3 --quiet --title Ostrel \
  --add-image small-cover.png:FRONT_COVER eyed3-cover.mp3
for source in lame-cbr-44k.mp3 sox-wav-16.wav sox-aiff-16.aiff flac.flac; do
  decoder=$sf
  [[ $source == *.mp3 ]] && decoder=mpg123
  name="id3v2-$source"
  cp "$source" "$name"
  id3v2 --song Ostrel --artist Corpus "$name" >/dev/null
  reference="$decoder $source" why="?$decoder reads the tags id3v2 put around the file, or loses their length"
  [[ $decoder == mpg123 ]] && reference=$decoder why=$none
  add_row "$name" id3v2 "cp $source $name; id3v2 --song Ostrel --artist Corpus $name" "$reference" "$why" "$none"
  name="kid3-$source"
  cp "$source" "$name"
  kid3-cli -c "set title Ostrel" -c "set artist Corpus" "$name" >/dev/null
  [[ $decoder == mpg123 ]] || why="?libsndfile does not read the chunks kid3-cli added as it reads the file without them"
  add_row "$name" kid3-cli "cp $source $name; kid3-cli -c 'set title Ostrel' -c 'set artist Corpus' $name" \
    "$reference" "$why" "$none"
done

# MP3 repaired and joined: mp3val rebuilds a join of two files with one Xing frame that counts itself;
# mpgtx joins as cat does (leaving each file's own Info or Xing frame) or, behind a tag, drops the tag.
cat lame-cbr-44k.mp3 lame-cbr-44k.mp3 >joined-info.mp3
to_copy mp3val-joined-info.mp3 joined-info.mp3 mp3val mpg123 "$none" "$none" mp3val -f -nb mp3val-joined-info.mp3
cat lame-vbr-44k.mp3 lame-vbr-44k.mp3 >joined-vbr.mp3
to_copy mp3val-joined-vbr.mp3 joined-vbr.mp3 mp3val mpg123 "$none" "$none" mp3val -f -nb mp3val-joined-vbr.mp3
mpgtx -j -f lame-vbr-44k.mp3 lame-vbr-44k.mp3 -o mpgtx-joined-vbr.mp3 >/dev/null 2>&1
check_written mpgtx-joined-vbr.mp3
add_row mpgtx-joined-vbr.mp3 mpgtx "mpgtx -j -f lame-vbr-44k.mp3 lame-vbr-44k.mp3 -o mpgtx-joined-vbr.mp3" \
  mpg123 "$none" "$none"
mpgtx -j -f lame-id3v2.mp3 lame-cbr-44k-no-info.mp3 -o mpgtx-joined-id3v2.mp3 >/dev/null 2>&1
check_written mpgtx-joined-id3v2.mp3
add_row mpgtx-joined-id3v2.mp3 mpgtx "mpgtx -j -f lame-id3v2.mp3 lame-cbr-44k-no-info.mp3 -o mpgtx-joined-id3v2.mp3" \
  mpg123 "$none" "$none"

# Damaged copies: one byte inverted, inside the audio (never its first frame). A damaged frame costs
# that frame alone: silence of its length in its place, every frame after it at its own time, and one
# warning that names the frame's first byte, the time it starts and the frames it cost.
# invert FILE OFFSET: inverts the byte at OFFSET in place, and says so.
invert() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\x%02x' $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
  printf 'byte %d inverted (0x%02x to 0x%02x)' "$2" "$byte" $((byte ^ 255))
}
# The warning of a damaged place: at byte B, N frames from frame F on, at the rate R.
damage_warning() {
  LC_ALL=C awk -v b="$1" -v n="$2" -v f="$3" -v r="$4" \
    'BEGIN { printf "{in} is damaged at byte %d: the %d frames from %.3f s on were rendered as silence", b, n, f / r }'
}
# The raw samples a decoder gives: flac (16-bit, -F going on past damage) and mpg123 (CD format).
flac_raw() { flac -s -d -F -f --force-raw-format --endian=little --sign=signed -o "$2" "$1" 2>/dev/null || true; }
bytes_equal() { cmp -s -i "$2:$4" -n "$5" "$1" "$3"; } # bytes_equal A AT_A B AT_B LENGTH
all_zero() { (($(tail -c +$(($2 + 1)) "$1" | head -c "$3" | tr -d '\0' | wc -c) == 0)); } # FILE AT LENGTH

# FLAC (flac.flac, of 256-frame blocks): frame 3's data, frame 5's sync, and frames 3 and 4's data. The
# reading is the undamaged file's with those frames made silence. flac -d -F gives that, but for the
# frame after the damage, which libFLAC 1.4.2 gives as silence too: it clears the samples it decoded
# for that frame when it fills the gap before it.
flac_frame() { flac -s -a -o - "$1" 2>/dev/null | sed -n "s/^frame=$2\toffset=\([0-9]*\).*blocksize=\([0-9]*\).*/\1 \2/p"; }
flac_raw flac.flac undamaged.raw
for spec in "data:3:3:100" "sync:5:5:0" "two-frames:3:4:100"; do
  IFS=: read -r kind first last into <<<"$spec"
  name="damaged-flac-$kind.flac"
  cp flac.flac "$name"
  command="cp flac.flac $name"
  for ((k = first; k <= last; k++)); do
    read -r at size <<<"$(flac_frame flac.flac "$k")"
    command+="; $(invert "$name" $((at + into)))"
  done
  read -r at size <<<"$(flac_frame flac.flac "$first")"
  frames=$(((last - first + 1) * 256)) from=$((first * 256))
  flac_raw "$name" damaged.raw
  if ! bytes_equal damaged.raw 0 undamaged.raw 0 $((from * 2)) || ! all_zero damaged.raw $((from * 2)) $(((frames + 256) * 2)) ||
    ! bytes_equal damaged.raw $(((from + frames + 256) * 2)) undamaged.raw $(((from + frames + 256) * 2)) 1000000; then
    echo "make-corpus: flac -d -F does not read $name as flac.flac with frames $from to $((from + frames + 255)) silent" >&2
    exit 1
  fi
  add_row "$name" flac "$command" "$sf flac.flac silence=$from+$frames" \
    "libsndfile ends at the damage: the reference is the undamaged file's reading with the damaged frames silent" \
    "$(damage_warning "$at" "$frames" "$from" 8000)"
done

# MP3: lame's CBR without an Info frame, with it, and VBR, each with a byte of a frame's data inverted
# (MPEG frames carry no check sum, so the decoder's reading of the damaged file is the reference) and
# with a frame's sync broken. The decoder then picks the stream up at the next frame; the frames after
# the loss may lack their bit reservoir (a frame's data may begin up to 511 bytes before it), and the
# count of an Info frame ends the audio where it did. The frame
# broken is the first from the middle on whose loss the decoder skips exactly its bytes (at other
# places it takes bytes inside the frame for the header of a frame of another layer, and loses more).
# mpeg_frame FILE K: the offset and length of MPEG-1 layer III frame K (from 0) of a file without tags.
mpeg_frame() {
  local at=0 k=$2 b2
  local kbps=(0 32 40 48 56 64 80 96 112 128 160 192 224 256 320) hz=(44100 48000 32000)
  while :; do
    b2=$(od -An -tu1 -j $((at + 2)) -N1 "$1" | tr -d ' ')
    size=$((144000 * kbps[b2 >> 4] / hz[(b2 >> 2) & 3] + ((b2 >> 1) & 1)))
    ((k-- == 0)) && break
    at=$((at + size))
  done
  echo "$at $size"
}
for spec in "lame-cbr-44k-no-info.mp3:0:0" "lame-cbr-44k.mp3:1:1105" "lame-vbr-44k.mp3:1:1105"; do
  IFS=: read -r source info delay <<<"$spec"
  stem="damaged-${source%.mp3}"
  total=$(decoded_frames "$source" 2)
  mpg123 -q -s "$source" >undamaged.raw
  for ((k = 7; ; k++)); do
    read -r at size <<<"$(mpeg_frame "$source" "$k")"
    if ((at + size >= $(stat -c %s "$source"))); then
      echo "make-corpus: no frame of $source whose loss mpg123 takes cleanly" >&2
      exit 1
    fi
    cp "$source" "$stem-sync.mp3"
    command="cp $source $stem-sync.mp3; $(invert "$stem-sync.mp3" "$at")"
    if mpg123 -v -t "$stem-sync.mp3" 2>&1 | grep -q "Skipped $size bytes in input" &&
      ! mpg123 -v -t "$stem-sync.mp3" 2>&1 | grep -q Frankenstein; then
      break
    fi
  done
  from=$(((k - info) * 1152 - delay))
  mpg123 -q -s "$stem-sync.mp3" >damaged.raw
  # Up to four frames after the loss may lack data of their reservoir; from there on to the end, the
  # samples are the undamaged file's, a frame later.
  for ((after = 1; after <= 4; after++)); do
    bytes_equal damaged.raw $(((from + after * 1152) * 4)) undamaged.raw $(((from + (after + 1) * 1152) * 4)) \
      $(((total - from - (after + 1) * 1152) * 4)) && break
  done
  if ! bytes_equal damaged.raw 0 undamaged.raw 0 $((from * 4)) || ((after > 4)); then
    echo "make-corpus: mpg123 does not read $stem-sync.mp3 as $source without frame $k" >&2
    exit 1
  fi
  reference="mpg123 insert=$from+1152" why="the decoder skips the frame whose sync is broken"
  if ((info)); then
    reference+=" first=$total" why+=", and its count then ends the audio a frame late"
  fi
  add_row "$stem-sync.mp3" lame "$command" "$reference" "$why" "$(damage_warning "$at" 1152 "$from" 44100)"
  cp "$source" "$stem-data.mp3"
  add_row "$stem-data.mp3" lame "cp $source $stem-data.mp3; $(invert "$stem-data.mp3" $((at + size / 2)))" mpg123 \
    "$none" "$none"
done

# Ogg Vorbis (ffmpeg's, in pages of 20 ms) and Opus (opusenc's, one 20 ms packet to a page): a byte of a
# page's data, which its check sum then fails, and a page's capture pattern broken. libsndfile leaves
# the lost page's samples out; the reference puts them back as silence, where the readings first differ
# as floats (as 16-bit integers, a sample can round alike on both sides of the gap).
to_file ffmpeg-ogg-libvorbis-pages.ogg ffmpeg "$sf" "$none" "$none" "${ff[@]}" mono8k.wav "${bitexact[@]}" \
  -c:a libvorbis -page_duration 20000 -f ogg ffmpeg-ogg-libvorbis-pages.ogg
to_file opusenc.opus opusenc "$sf" "$none" "$none" opusenc --quiet --serial 1 --max-delay 20 mono8k.wav opusenc.opus
for spec in "ffmpeg-ogg-libvorbis-pages.ogg:ffmpeg:5" "opusenc.opus:opusenc:5"; do
  IFS=: read -r source writer page <<<"$spec"
  stem="damaged-${source%.*}" suffix=${source##*.}
  rm -f undamaged.raw
  sndfile-convert -float32 "$source" undamaged.raw
  for kind in data sync; do
    at=$(grep -obUa OggS "$source" | sed -n "$((page + 1))p" | cut -d : -f 1)
    into=0
    [[ $kind == data ]] && into=$((27 + $(od -An -tu1 -j $((at + 26)) -N1 "$source" | tr -d ' ') + 4))
    name="$stem-$kind.$suffix"
    cp "$source" "$name"
    command="cp $source $name; $(invert "$name" $((at + into)))"
    rm -f damaged.raw
    sndfile-convert -float32 "$name" damaged.raw
    frames=$((($(stat -c %s undamaged.raw) - $(stat -c %s damaged.raw)) / 4))
    from=$((($({ cmp undamaged.raw damaged.raw || true; } | sed 's/.*byte \([0-9]*\).*/\1/') - 1) / 4))
    add_row "$name" "$writer" "$command" "$sf insert=$from+$frames" \
      "libsndfile leaves the lost page's samples out; the reference puts them back as silence" \
      "$(damage_warning "$at" "$frames" "$from" 8000)"
  done
done

# Extended copies: a file of each family with 1 to 3 stray bytes, 128 zeros or an ID3v1 tag appended.
# What ends the samples ends them: a chunk's, block's or header's size, a VOC file's end, a FLAC, Ogg or
# MPEG stream's last frame. Bytes after a size's end say nothing; after a stream's end an appended tag
# is walked past without a word, and other bytes are named.
id3v1_tag=(printf 'TAG%-30.30s%-30.30s%-30.30s%-4.4s%-28.28s\0\1\377' Ostrel Corpus "Extended copies" 2024 appended)
unread_words() { # FILE COUNT: why the reader names COUNT bytes after a stream's end, where it names them
  case $1 in
  *.voc) (($2 == 1)) && echo "as it follows the 0 that ends its blocks" || echo "as they follow the 0 that ends its blocks" ;;
  *.flac) echo "as no frame of the stream follows" ;;
  *.ogg) echo "as no page of the stream follows" ;;
  *.mp3) echo "as no frame of the stream follows within 65536 bytes" ;;
  esac
}
to_file ffmpeg-w64-adpcm_ima_wav.w64 ffmpeg "$sf" "$none" "$none" "${ff[@]}" mono8k.wav "${bitexact[@]}" \
  -c:a adpcm_ima_wav -f w64 ffmpeg-w64-adpcm_ima_wav.w64
to_file ffmpeg-w64-adpcm_ms.w64 ffmpeg "$sf" "$none" "$none" "${ff[@]}" mono8k.wav "${bitexact[@]}" \
  -c:a adpcm_ms -f w64 ffmpeg-w64-adpcm_ms.w64
to_file sndfile-w64-ima-adpcm.w64 sndfile-convert "$sf" "$none" "$none" sndfile-convert -ima-adpcm mono8k.wav \
  sndfile-w64-ima-adpcm.w64
to_file sndfile-w64-ms-adpcm.w64 sndfile-convert "$sf" "$none" "$none" sndfile-convert -ms-adpcm mono8k.wav \
  sndfile-w64-ms-adpcm.w64
stray=0
for spec in sox-wav-16.wav:sox ffmpeg-rf64-pcm_s16le.rf64:ffmpeg sndfile-w64.w64:sndfile-convert \
  ffmpeg-w64-adpcm_ima_wav.w64:ffmpeg ffmpeg-w64-adpcm_ms.w64:ffmpeg sndfile-w64-ima-adpcm.w64:sndfile-convert \
  sndfile-w64-ms-adpcm.w64:sndfile-convert sox-aiff-16.aiff:sox sox-aifc-16.aifc:sox sox-au-16.au:sox \
  sox-caf-16.caf:sox sox-8svx-8.8svx:sox sox-voc-8.voc:sox sox-voc-16.voc:sox flac.flac:flac \
  ffmpeg-ogg-libvorbis.ogg:ffmpeg lame-cbr-44k.mp3:lame lame-cbr-44k-no-info.mp3:lame sox-avr-16.avr:sox \
  sndfile-wve-alaw.wve:sndfile-convert sndfile-nist.nist:sndfile-convert sndfile-mat5.mat5:sndfile-convert \
  sndfile-mpc.mpc:sndfile-convert; do
  IFS=: read -r source writer <<<"$spec"
  decoder=$sf
  [[ $source == *.mp3 ]] && decoder=mpg123
  size=$(stat -c %s "$source") stray=$((stray % 3 + 1))
  for kind in bytes zeros id3v1; do
    case $kind in
    bytes) name="plus-$stray-bytes-$source" count=$stray appended=(printf %s "$(printf xyz | head -c "$stray")") ;;
    zeros) name="plus-128-zeros-$source" count=128 appended=(head -c 128 /dev/zero) ;;
    id3v1) name="plus-id3v1-$source" count=128 appended=("${id3v1_tag[@]}") ;;
    esac
    { cat "$source"; "${appended[@]}"; } >"$name"
    warning=$none words=$(unread_words "$source" "$count")
    if [[ -n $words && $kind != id3v1 ]]; then
      warning="{in}: the $count bytes after byte $size were not read as audio, $words"
      ((count == 1)) && warning="{in}: the 1 byte after byte $size was not read as audio, $words"
    fi
    why="?$decoder reads the appended bytes as samples"
    [[ $(reading_of "$decoder" "$name") == "not opened" ]] && why="$decoder does not open the file with bytes appended"
    add_row "$name" "$writer" "{ cat $source; $(quoted "${appended[@]}"); } > $name" "$decoder $source" "$why" \
      "$warning"
  done
done

# Only what the manifest names goes into the corpus: the files the one before named go.
if [[ -f $here/manifest.tsv ]]; then
  grep -v '^#' "$here/manifest.tsv" | cut -f 1 | while read -r name; do rm -f "$here/$name"; done
fi
{
  printf '# file\twriter\tversion\tcommand\treference\twhy-not-plain\twarnings\n'
  cat "$manifest"
} >"$here/manifest.tsv"
cut -f 1 "$manifest" | while read -r name; do cp "$name" "$here/$name"; done
