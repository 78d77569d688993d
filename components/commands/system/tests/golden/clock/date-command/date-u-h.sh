#@ now: 5h
date -u +%H
