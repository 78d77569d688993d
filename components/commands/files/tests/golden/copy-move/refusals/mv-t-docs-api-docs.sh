#@ fixture: tree
mv -T docs/api docs
