# The same chart drawn by gnuplot, for the whole-process comparison: every bar a box from low to
# high whose faces are polygons gnuplot depth-sorts, low and high value labels, a 10-entry legend,
# a title, a subtitle and both axis titles, written as a 564 x 488 PNG.
# usage: gnuplot -c gnuplot_bars.gp BARS.csv OUT.png
set datafile separator ","
data = ARG1
stats data skip 1 using 1 nooutput
N = STATS_records
array P[N]
array LO[N]
array HI[N]
array DEPTH[N]
array SERIES[N]
i = 0
stats data skip 1 using (i = i + 1, P[i] = $1, LO[i] = $2, HI[i] = $3, DEPTH[i] = $6, SERIES[i] = int($7)) nooutput

# Each box: front, back, two sides, top and bottom, one polygon each, in its series' colour.
array COLOUR[10] = [0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf]
W = 0.3
set print $faces
do for [k = 1:N] {
  x0 = P[k] - W; x1 = P[k] + W; y0 = 0; y1 = DEPTH[k] * N / 60.0; z0 = LO[k]; z1 = HI[k]; c = COLOUR[SERIES[k] + 1]
  print sprintf("%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n\n", x0,y0,z0,c, x1,y0,z0,c, x1,y0,z1,c, x0,y0,z1,c)
  print sprintf("%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n\n", x0,y1,z0,c, x1,y1,z0,c, x1,y1,z1,c, x0,y1,z1,c)
  print sprintf("%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n\n", x0,y0,z0,c, x0,y1,z0,c, x0,y1,z1,c, x0,y0,z1,c)
  print sprintf("%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n\n", x1,y0,z0,c, x1,y1,z0,c, x1,y1,z1,c, x1,y0,z1,c)
  print sprintf("%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n\n", x0,y0,z1,c, x1,y0,z1,c, x1,y1,z1,c, x0,y1,z1,c)
  print sprintf("%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n%g %g %g %d\n\n", x0,y0,z0,c, x1,y0,z0,c, x1,y1,z0,c, x0,y1,z0,c)
  set label sprintf("%.1f", LO[k]) at P[k], 0, LO[k] front font ",5" offset 0,-0.5 center
  set label sprintf("%.1f", HI[k]) at P[k], 0, HI[k] front font ",5" offset 0,0.5 center
}
unset print

set terminal pngcairo size 564,488 font "Liberation Sans,8"
set output ARG2
set title sprintf("High-low bars (%d)\nlow..high boxes, value labels, 10 series", N)
set xlabel "Position"
set zlabel "Value" rotate
set view 65, 20
set xyplane at 0
set xrange [-1:N]
set zrange [0:100]
set pm3d depthorder border lc "black" lw 0.3
set pm3d noimplicit
set key outside right
set datafile separator whitespace
set style fill solid 1.0
splot $faces using 1:2:3:4 with polygons fillstyle solid lc rgb variable notitle, \
      for [s = 1:10] keyentry with boxes fillcolor rgb sprintf("#%06x", COLOUR[s]) title sprintf("Series %d", s - 1)
