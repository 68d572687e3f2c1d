#!/usr/bin/env bash
# The kdx command's conventions as a user meets them: help and errors, exit codes, '-' for
# standard input and output, output formats, exact picture sizes, many charts at once, data
# files, colours, control names in edit scripts, the viewer without a display.
# Usage: kdx_command_test.sh KDX SOURCE_DIR OUT_DIR (pictures are left in OUT_DIR to look at).
set -uo pipefail
kdx=$1 src=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# check RC "COMMAND" [stdout PATTERN] [stderr PATTERN] [no-stderr]: runs COMMAND in bash.
check() {
  local want=$1 command=$2; shift 2
  bash -c "$command" >stdout 2>stderr
  local rc=$?
  local bad=""
  [ "$rc" = "$want" ] || bad="exit $rc, not $want"
  while [ $# -gt 0 ]; do
    case $1 in
      stdout) grep -qF -- "$2" stdout || bad="$bad; stdout lacks '$2'"; shift 2 ;;
      stderr) grep -qF -- "$2" stderr || bad="$bad; stderr lacks '$2'"; shift 2 ;;
      no-stderr) [ -s stderr ] && bad="$bad; stderr not empty"; shift ;;
      no-stdout) [ -s stdout ] && bad="$bad; stdout not empty"; shift ;;
    esac
  done
  if [ -n "$bad" ]; then
    echo "FAIL: $command: $bad"; sed 's/^/  stdout: /' stdout | head -5; sed 's/^/  stderr: /' stderr | head -5
    failures=$((failures + 1))
  fi
}

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $3 * 256 + $4, $7 * 256 + $8 }'; }
expect_size() {
  local got; got=$(png_size "$1")
  [ "$got" = "$2" ] || { echo "FAIL: $1 is $got, not $2"; failures=$((failures + 1)); }
}

chart=$src/examples/twenty_bars.json
cat >week.csv <<'CSV'
category,low,high,open,close
Mon,11.8,42.0,35.5,29.5
Tue,42.4,85.3,51.1,61.0
Wed,7.7,37.8,37.1,34.6
CSV

# Help and errors.
check 0 "'$kdx' --help" stdout "Subcommands:" stdout "Exit status" no-stderr
check 0 "'$kdx' -h" stdout "Subcommands:" no-stderr
check 0 "'$kdx' help" stdout "Subcommands:" no-stderr
check 0 "'$kdx' help render" stdout "--width" no-stderr
check 0 "'$kdx' render --help" stdout "--jobs" no-stderr
check 0 "'$kdx' view --help" stdout "SCALE" no-stderr
check 0 "'$kdx' --version" stdout "kdx " no-stderr
check 2 "'$kdx'" stderr "give a command"
check 2 "'$kdx' bogus" stderr "unknown command 'bogus'"
check 2 "'$kdx' help bogus" stderr "unknown command 'bogus'"
check 2 "'$kdx' render --bogus '$chart' x.png" stderr "--bogus"
check 2 "'$kdx' locate '$chart' abc def" stderr "abc"
check 2 "'$kdx' locate '$chart' 1.5 2" stderr "1.5"
check 2 "'$kdx' locate '$chart' 40000 2" stderr "40000"
check 0 "'$kdx' locate '$chart' 5 5" stdout "-1"
# A word naming another command is an argument of the command given, which alone is parsed.
check 2 "'$kdx' locate '$chart' 5 demo" stderr "not 'demo'"
check 2 "'$kdx' render '$chart' demo" stderr "demo: unknown output format"
check 2 "'$kdx' render '$chart' x.png --width 12abc" stderr "12abc"
check 2 "'$kdx' render '$chart' x.png --width 99999" stderr "99999"
check 2 "'$kdx' render '$chart'" stderr "give INPUT OUT"
check 1 "'$kdx' render /nonexistent.json x.png" stderr "cannot open chart file /nonexistent.json"
check 1 "'$kdx' render '$chart' /nonexistent/x.png" stderr "cannot write /nonexistent/x.png"
if grep -q "x.png.*x.png" stderr; then echo "FAIL: the file is named twice: $(cat stderr)"; failures=$((failures + 1)); fi

# Output formats by extension; unknown ones refused before anything is written.
check 2 "'$kdx' render '$chart' out.jpg" stderr "unknown output format '.jpg'"
check 2 "'$kdx' render '$chart' out" stderr "unknown output format"
for f in out.jpg out; do [ -e $f ] && { echo "FAIL: $f was written"; failures=$((failures + 1)); }; done
check 0 "'$kdx' render '$chart' out.wmf" stdout "units of 1/720"
check 0 "'$kdx' render '$chart' wmf-out --format wmf" stdout "units of 1/720"

# '-' for standard output and input.
check 0 "'$kdx' render '$chart' - > stdout.png" stderr "standard output"
[ -e ./- ] && { echo "FAIL: a file named - was written"; failures=$((failures + 1)); }
[ "$(head -c 4 stdout.png | od -An -c | tr -d ' ')" = "211PNG" ] || { echo "FAIL: standard output is not a PNG"; failures=$((failures + 1)); }
check 0 "'$kdx' render - from-stdin.png < '$chart'" stdout "456x395 pixels"
check 0 "'$kdx' render - csv-stdin.png < week.csv" stdout "pixels"
check 0 "'$kdx' print - < '$chart'" stdout "KDXBAR bars[19]"
check 0 "'$kdx' import week.csv -o - -q" stdout '"labels"' no-stderr
check 0 "'$kdx' import week.csv -o -" stdout '"labels"' stderr "week.csv: 3 rows: 3 bars."

# Exact sizes.
check 0 "'$kdx' render '$chart' w567.png --width 567" stdout "567x491 pixels"
expect_size w567.png 567x491
check 0 "'$kdx' render '$chart' square.png --width 300 --height 300" stdout "300x300 pixels"
expect_size square.png 300x300
check 0 "'$kdx' render '$chart' tall.png --height 1000" stdout "1154x1000 pixels"
expect_size tall.png 1154x1000
check 0 "'$kdx' render '$chart' dpi.png --dpi 96" stdout "567x491 pixels"
expect_size dpi.png 567x491
check 2 "'$kdx' render '$chart' both.png --dpi 96 --width 100" stderr "not both"
check 0 "'$kdx' render '$chart' compat.png 600" stdout "600x520 pixels"
cp w567.png "$out/test-command-567.png"; cp square.png "$out/test-command-square.png"

# Many charts: a bad file among good ones is reported and the rest are drawn.
cp "$chart" good1.json; cp "$src/examples/lying_bars.json" good2.json; echo '{"widthMM": "wide"}' >bad.json
for jobs in 1 3; do
  rm -rf pictures
  check 1 "'$kdx' render good1.json bad.json week.csv good2.json -o pictures -j $jobs" \
    stderr "bad.json: key 'widthMM'" stderr "1 of 4 charts failed" stdout "pictures/good2.png"
  for f in good1 week good2; do
    [ -s pictures/$f.png ] || { echo "FAIL: -j $jobs: pictures/$f.png not drawn"; failures=$((failures + 1)); }
  done
  [ -e pictures/bad.png ] && { echo "FAIL: -j $jobs: a picture for the bad file"; failures=$((failures + 1)); }
done
check 0 "'$kdx' render good1.json good2.json -o wmfs --format wmf -j 2" stdout "wmfs/good1.wmf"
check 0 "'$kdx' render good1.json week.csv -o pages --format svg" stdout "pages/week.svg: a page of 150 x 130 mm"
check 0 "'$kdx' render good1.json good2.json -o pages --format pdf -j 2" stdout "pages/good2.pdf"
check 2 "'$kdx' render good1.json -o pages --format pdf --dpi 300" stderr "sized in millimetres"
# On a terminal, a progress line; elsewhere none.
if command -v script >/dev/null; then
  script -qec "'$kdx' render good1.json good2.json week.csv -o progress" /dev/null >terminal.txt 2>&1
  grep -q '\[2/3\]' terminal.txt || { echo "FAIL: no progress line on a terminal"; failures=$((failures + 1)); }
fi
"$kdx" render good1.json good2.json week.csv -o progress 2>plain.txt >/dev/null
grep -q '\[2/3\]' plain.txt && { echo "FAIL: a progress line off a terminal"; failures=$((failures + 1)); }
cp pictures/week.png "$out/test-command-week.png"

# Data files and the bar limit.
check 0 "'$kdx' import week.csv -o week.json" stdout "Wrote week.json: 3 bars."
grep -q '"texts"' week.json || { echo "FAIL: week.json has no axis texts"; failures=$((failures + 1)); }
check 0 "'$kdx' render week.json week.png" stdout "pixels"
# Titles and colours from the command line, in the code page and back.
check 0 "'$kdx' import week.csv -o titled.json --title 'Café €' --rise-color navy -q" no-stderr
grep -q '"text": "Café €"' titled.json || { echo "FAIL: the title did not reach the chart file"; failures=$((failures + 1)); }
check 2 "'$kdx' import week.csv -o titled.json --title 'ĉapelo'" stderr "kdx import: --title: 'ĉ' (U+0109) is not in the Windows-1252 code page"
check 2 "'$kdx' render week.csv x.png --every fortnight" stderr "--every: 'fortnight' is none of day, week, month, quarter, year"
cmp -s week.png pictures/week.png || { echo "FAIL: the imported chart draws otherwise than its data"; failures=$((failures + 1)); }
{ echo "position,low,high"; for i in $(seq 0 200); do echo "$i,1,2"; done; } >many.csv
check 0 "'$kdx' render many.csv many.png" stderr "many.csv: 201 rows, one bar for every 2 rows: 101 bars."
check 2 "'$kdx' render many.csv many.png --every 1" stderr "kdx render: --every: a bar a row makes 201 bars, more than the 200 a chart can draw"
{ printf '{"bars": [{}'; for i in $(seq 200); do printf ',{}'; done; printf ']}'; } >many.json
check 1 "'$kdx' render many.json many.png" stderr "the chart has 201 bars, more than the 200 a chart can draw"

# Colours and what kdx new writes.
check 0 "'$kdx' new person.json" no-stderr
check 0 "'$kdx' new all.json --all" no-stderr
grep -q '"barBackColor": "#0000FF"' person.json || { echo "FAIL: new writes no #RRGGBB"; failures=$((failures + 1)); }
grep -q '"reserved"' person.json && { echo "FAIL: new writes host plumbing"; failures=$((failures + 1)); }
grep -q '"originX"' all.json || { echo "FAIL: new --all leaves fields out"; failures=$((failures + 1)); }
check 0 "'$kdx' defaults" stdout "barBackColor: #0000FF" stdout "color #F0F0F0"
if grep -q "colour" stdout; then echo "FAIL: defaults says colour"; failures=$((failures + 1)); fi
echo '{"chartBackColor": "white", "barBackColor": "#CCE", "bars": [{"low": 10, "high": 60, "position": 40,
  "frontBrush": {"color": "red", "style": "hatched", "hatch": "cross"}}]}' >named.json
check 0 "'$kdx' print named.json" stdout "chartBackColor: #FFFFFF" stdout "barBackColor: #CCCCEE"
check 1 "'$kdx' print '$src/README.md'" stderr "README.md: the header needs a low and a high column"

# Edit scripts naming controls.
printf 'text "Width" "160"\ntext viewAngleV "30"\nclick "Y Axis"\nexpect-caption "Edit Y Axis Parameters"\nclick ok\nclick ok\n' >steps.txt
check 0 "'$kdx' edit named.json --script steps.txt --out edited.json" stdout "EDITKDX returned 1 (OK)"
grep -q '"widthMM": 160' edited.json && grep -q '"viewAngleV": 30' edited.json ||
  { echo "FAIL: the named controls were not edited"; failures=$((failures + 1)); }
printf 'text depth "3"\n' >ambiguous.txt
check 1 "'$kdx' edit named.json --script ambiguous.txt" stderr "axis.depth (706), bar.depth (750)"
check 0 "'$kdx' edit --controls" stdout "IDC_HEADER_WIDTH" stdout "widthMM"
check 2 "'$kdx' edit named.json" stderr "--script"

# The viewer without a display, nor a runtime folder for Wayland: its own one line, no library's.
check 1 "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR '$kdx' view '$chart'" stderr "no display"
[ "$(wc -l <stderr)" -eq 1 ] || { echo "FAIL: kdx view without a display wrote more than its line:"; cat stderr; failures=$((failures + 1)); }

# The service's HTTP and TLS libraries come with kdx serve's module alone: a render never maps them
# (FreeType brings compression libraries of its own).
LD_DEBUG=files "$kdx" render "$chart" mapped.png >/dev/null 2>loaded.txt
grep -q "libisal" loaded.txt || { echo "FAIL: LD_DEBUG=files listed no library kdx render loads"; failures=$((failures + 1)); }
if grep -E "file=lib(cpp-httplib|ssl|crypto)\." loaded.txt; then
  echo "FAIL: kdx render loads the service's libraries"; failures=$((failures + 1))
fi

# FreeType, fontconfig and ISA-L are opened on first use: a command that needs none of them runs
# where they cannot be loaded, and one that draws says which it cannot load, writing nothing.
mkdir -p broken && : >broken/libfreetype.so.6 && : >broken/libfontconfig.so.1 && : >broken/libisal.so.2
check 0 "LD_LIBRARY_PATH=broken '$kdx' defaults" stdout "KDXHDR" no-stderr
check 127 "LD_LIBRARY_PATH=broken '$kdx' render '$chart' unloaded.png" stderr "cannot load lib"
[ -e unloaded.png ] && { echo "FAIL: a PNG was written without the libraries"; failures=$((failures + 1)); }

if [ $failures -gt 0 ]; then echo "$failures failed"; exit 1; fi
echo "kdx command conventions: all held"
