#@ fixture: files
X=0; (cd /tmp; X=1); pwd; echo $X
