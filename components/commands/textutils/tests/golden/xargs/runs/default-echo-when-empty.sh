#@ input: ""
xargs echo hi; xargs -r echo hi
