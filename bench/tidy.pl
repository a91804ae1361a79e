#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# The pass as a short Perl script would write it, a baseline for pass_bench:
# the same steps on every entry of the working directory, and a rename only
# where the cleaned name differs and is free.
use strict;
use warnings;

my @tags = qw(-dsp -ego -cms -dtv -gns -bmi -emi -cmg -apc -nbd -rns -nme -ms -bpm -qdp
              -1999-sour);

# Removes the tag wherever it stands before a dot, ASCII case ignored.
sub strip {
  my ($name, $tag) = @_;
  my $pattern = uc($tag) . '.';
  while ((my $at = index(uc($name), $pattern)) >= 0) {
    substr($name, $at, length $tag) = '';
  }
  return $name;
}

opendir(my $dir, '.') or die "nametidy baseline: $!\n";
while (defined(my $name = readdir $dir)) {
  my $new = strip(substr($name, 0, 255), '_bpm');
  $new =~ tr/_/ /;
  $new = strip($new, $_) for @tags;
  next if $new eq $name || -e $new || -l $new;
  rename $name, $new;
}
closedir $dir;
